import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { HostRejection, sessionForFile, temporaryFolder } from './harness';

// The shell services decode their arguments as strictly as commands, from the
// same protocol list, and the opener checks paths like every command does.

const folder = temporaryFolder();
const declared = join(folder.path, 'declared');
const undeclared = join(folder.path, 'undeclared.md');
const answers = join(folder.path, 'dialog-answers.txt');

const app = sessionForFile({
  env: { ZARVEL_TEST_DIALOG_ANSWERS: answers },
  prepare: () => {
    mkdirSync(declared);
    writeFileSync(join(declared, 'a.md'), 'a\n');
    writeFileSync(undeclared, 'not declared\n');
    writeFileSync(answers, '');
  },
});

const shell = (operation: string, args: unknown) =>
  app.session.evaluate('return window.__ZARVEL__.shell(args[0], args[1])', operation, args).then(
    (value) => ({ value }),
    (error: HostRejection) => ({ rejected: error.value }),
  );

test.each([
  ['window.setTitle', {}, 'command window.setTitle missing required key title'],
  [
    'window.setTitle',
    { title: 7 },
    'invalid args `title` for command `window.setTitle`: invalid type: integer `7`, expected a string',
  ],
  [
    'window.interceptClose',
    { enabled: 'yes' },
    'invalid args `enabled` for command `window.interceptClose`: invalid type: string "yes", expected a boolean',
  ],
  ['dialog.open', { kind: 'file', filters: [] }, 'command dialog.open missing required key title'],
  [
    'dialog.save',
    { title: 'Save', defaultPath: '/tmp/a.md', filters: [{ name: 'Markdown' }] },
    'invalid args `filters` for command `dialog.save`: missing field `extensions`',
  ],
  [
    'dialog.open',
    { kind: 'both', title: 'Open', filters: [] },
    'dialog.open: kind must be "file" or "folder", not "both"',
  ],
  ['opener.openUrl', {}, 'command opener.openUrl missing required key url'],
  [
    'opener.revealItems',
    { paths: [3] },
    'invalid args `paths` for command `opener.revealItems`: invalid type: integer `3`, expected a string',
  ],
])('%s %j is rejected before it runs', async (operation, args, text) => {
  expect(await shell(operation, args)).toEqual({ rejected: text });
});

test('revealing an existing file nobody declared is refused like any other path', async () => {
  expect(await shell('opener.revealItems', { paths: [undeclared] })).toEqual({
    rejected: {
      code: 'not_permitted',
      message: expect.any(String),
      vars: { path: undeclared },
    },
  });
});

test("a dialog carries the title the page gives it, in the page's language", async () => {
  // The empty answer queue cancels each dialog.
  expect(await shell('dialog.open', { kind: 'file', title: 'Pick one', filters: [] })).toEqual({
    value: null,
  });
  expect(await app.session.evaluate('return window.__zarvelHostAdapter.pickFolder()')).toBeNull();
  const titles = readFileSync(answers + '.requests', 'utf8')
    .trim()
    .split('\n')
    .map((line) => JSON.parse(line).title);
  expect(titles[0]).toBe('Pick one');
  expect(['Open folder', '打开文件夹']).toContain(titles[1]);
});
