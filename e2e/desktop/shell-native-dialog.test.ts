import { expect, test } from 'vitest';
import { sessionForFile } from './harness';
import { requestClose, windowWithTitle } from './shell-close-request';

// Without an answer queue the real GTK dialog opens; closing it is a cancel.

const app = sessionForFile({ env: { ZARVEL_TEST_DIALOG_ANSWERS: '' } });

async function closeDialogTitled(title: string) {
  for (let attempt = 0; attempt < 200 && !(await windowWithTitle(title)); attempt++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await requestClose(title);
}

// The page titles its dialogs in the interface language: the one chosen, or
// the system's language on a fresh profile.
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
  // A language chosen earlier (the profile's local storage outlives a
  // session) wins over the system's.
  const chinese = await app.session.execute<boolean>(
    `const chosen = localStorage.getItem('zarvel.locale.v1');
     return chosen ? chosen.includes('zh') : navigator.language.toLowerCase().startsWith('zh');`,
  );
  const title = chinese ? titles[0] : titles[1];
  const picked = app.session.evaluate(script);
  await closeDialogTitled(title);
  expect(await picked).toBeNull();
  expect(await windowWithTitle(title)).toBeNull();
});
