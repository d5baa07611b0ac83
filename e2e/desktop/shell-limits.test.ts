import { mkdirSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { HostRejection, sessionForFile, temporaryFolder } from './harness';

// What the page may ask of the host, and what it may not: folders it may
// declare only once the host handed them over, dialog filter lists of a
// sane size, and addresses for the opener without control characters.

const folder = temporaryFolder();
const answers = join(folder.path, 'dialog-answers.txt');
const workspace = join(folder.path, 'workspace');
const inner = join(workspace, 'sub', 'inner.md');

const app = sessionForFile({
  env: { ZARVEL_TEST_DIALOG_ANSWERS: answers },
  prepare: () => {
    mkdirSync(join(workspace, 'sub'), { recursive: true });
    writeFileSync(inner, 'inner\n');
    writeFileSync(answers, '');
  },
});
afterAll(() => folder.remove());

const rejection = (promise: Promise<unknown>) =>
  promise.then(
    () => undefined,
    (error: unknown) => {
      if (!(error instanceof HostRejection)) throw error;
      return error.value;
    },
  );

test('a folder may be declared only after the host handed it over', async () => {
  for (const path of ['/', folder.path, workspace]) {
    expect(await rejection(app.session.invoke('authorize_path', { path }))).toMatchObject({
      code: 'not_permitted',
      vars: { path },
    });
  }
  writeFileSync(answers, workspace + '\n');
  expect(await app.session.evaluate('return window.__zarvelHostAdapter.pickFolder()')).toBe(
    workspace,
  );
  // Declaring it again, and what lies below it, is the page's to do now.
  expect(await app.session.invoke('authorize_path', { path: workspace })).toMatchObject({
    path: realpathSync(workspace),
    isDir: true,
  });
  expect(
    await app.session.invoke('authorize_path', { path: join(workspace, 'sub') }),
  ).toMatchObject({ isDir: true });
  expect(await app.session.invoke('fs_read', { path: inner })).toMatchObject({
    content: 'inner\n',
  });
  // Its parent was never handed over.
  expect(
    await rejection(app.session.invoke('authorize_path', { path: folder.path })),
  ).toMatchObject({ code: 'not_permitted' });
});

test.each([
  [
    '20,000 filters',
    'Array.from({ length: 20000 }, (_, i) => ({ name: "f" + i, extensions: ["md"] }))',
    /too many dialog filters \(20000, at most 32\)/,
  ],
  [
    'a filter of 100,000 extensions',
    '[{ name: "all", extensions: Array.from({ length: 100000 }, (_, i) => "e" + i) }]',
    /too many extensions in one dialog filter \(100000, at most 512\)/,
  ],
])('a dialog with %s is refused at once with a clear message', async (_, filters, message) => {
  const refused = await rejection(
    app.session.evaluate(
      `return window.__ZARVEL__.shell('dialog.open', { kind: 'file', title: 'Open', filters: ${filters} });`,
    ),
  );
  expect(String(refused)).toMatch(message);
});

test.each([
  ['a NUL', 'http://x\u0000y'],
  ['a line break', 'https://e.org/\nx'],
])('an address with %s is not handed to the system', async (_, url) => {
  expect(
    String(
      await rejection(
        app.session.evaluate(
          `return window.__ZARVEL__.shell('opener.openUrl', { url: args[0] });`,
          url,
        ),
      ),
    ),
  ).toMatch(/control characters/);
});
