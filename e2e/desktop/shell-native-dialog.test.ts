import { expect, test } from 'vitest';
import { sessionForFile } from './harness';
import { requestClose, windowWithTitle } from './shell-close-request';

// Without an answer queue the real GTK dialog opens; closing it is a cancel.

const app = sessionForFile({ env: { ZARVEL_TEST_DIALOG_ANSWERS: '' } });

/** Closes the dialog with one of these titles, once it is shown; answers the title it had. */
async function closeDialogTitled(titles: string[]): Promise<string> {
  for (let attempt = 0; attempt < 200; attempt++) {
    for (const title of titles) {
      if (await windowWithTitle(title)) {
        await requestClose(title);
        return title;
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no dialog titled ${titles.join(' or ')}`);
}

// The page titles its dialogs in the interface language: either is the real dialog.
test.each([
  ['the open dialog', 'return window.__zarvelHostAdapter.pickTextFile()', ['打开', 'Open']],
  [
    'the folder dialog',
    'return window.__zarvelHostAdapter.pickFolder()',
    ['打开文件夹', 'Open folder'],
  ],
  [
    'the save dialog',
    'return window.__zarvelHostAdapter.pickSavePath("/tmp/untitled.md")',
    ['保存', 'Save'],
  ],
])('%s is a real native dialog, and closing it gives null', async (_name, script, titles) => {
  const picked = app.session.evaluate(script);
  const title = await closeDialogTitled(titles);
  expect(await picked).toBeNull();
  expect(await windowWithTitle(title)).toBeNull();
});
