import { mkdirSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { HostRejection, sessionForFile, temporaryFolder } from './harness';

// Folder listing, the folder scan and the streamed content search of the real
// host, reached through the adapter the page itself uses.

const folder = temporaryFolder();
const root = join(realpathSync(folder.path), 'notes');
const answers = join(folder.path, 'dialog-answers.txt');
const app = sessionForFile({
  env: { ZARVEL_TEST_DIALOG_ANSWERS: answers },
  prepare: () => {
    writeFileSync(answers, root + '\n');
    mkdirSync(join(root, 'Zed', 'deeper'), { recursive: true });
    mkdirSync(join(root, 'node_modules'));
    writeFileSync(join(root, 'B.md'), 'intro\n中文 needle 在这里\n');
    writeFileSync(join(root, 'a.md'), 'NEEDLE first\n');
    writeFileSync(join(root, 'pic.png'), 'png');
    writeFileSync(join(root, 'Zed', 'deeper', 'c.txt'), 'x\ny\nthe needle\n');
    writeFileSync(join(root, 'node_modules', 'skip.md'), 'needle\n');
    for (let i = 0; i < 120; i++) writeFileSync(join(root, 'Zed', `n${i}.md`), 'needle\n');
  },
});
afterAll(() => folder.remove());

// The user opens the folder, as the folder dialog does; only then may the
// page use it as its workspace.
beforeAll(async () => {
  expect(await app.session.evaluate('return window.__zarvelHostAdapter.pickFolder()')).toBe(root);
});

const withHost = <T>(body: string, ...args: unknown[]) =>
  app.session.evaluate<T>(`const host = window.__zarvelHostAdapter; ${body}`, ...args);

test('a folder lists folders first, by name, without tool folders', async () => {
  const entries = await withHost<Array<Record<string, unknown>>>(
    'return host.listDir(args[0])',
    root,
  );
  expect(entries).toEqual([
    { name: 'Zed', path: join(root, 'Zed'), isDir: true, hasMd: false },
    { name: 'a.md', path: join(root, 'a.md'), isDir: false, hasMd: true },
    { name: 'B.md', path: join(root, 'B.md'), isDir: false, hasMd: true },
    { name: 'pic.png', path: join(root, 'pic.png'), isDir: false, hasMd: false },
  ]);
  const scan = await withHost<{ files: Array<{ name: string; depth: number }> }>(
    'return host.searchDir(args[0], false)',
    root,
  );
  expect(scan.files.slice(0, 3).map((file) => [file.name, file.depth])).toEqual([
    ['a.md', 1],
    ['B.md', 1],
    ['pic.png', 1],
  ]);
  expect(scan.files.at(-1)).toMatchObject({ name: 'c.txt', depth: 3 });
  expect(scan.files.some((file) => file.name === 'skip.md')).toBe(false);
});

test('content search results stream as batches of the newest search', async () => {
  await withHost(
    `
    window.batches = [];
    window.stopBatches = await host.onSearchResults((batch) => window.batches.push(batch));
    await host.authorizePath(args[0]);
    await host.searchContent(5, args[0], 'needle', false);`,
    root,
  );
  await app.session.waitFor('return window.batches.some((b) => b.id === 5 && b.done)', 20000);
  const batches = await app.session.execute<Array<Record<string, any>>>('return window.batches');
  expect(batches.length).toBeGreaterThan(1);
  const matches = batches.flatMap((batch) => batch.matches);
  expect(matches).toHaveLength(123);
  expect(matches[0]).toEqual({
    path: join(root, 'B.md'),
    line: 2,
    column: 4,
    text: '中文 needle 在这里',
    hitStart: 3,
    hitEnd: 9,
  });
  expect(matches[1]).toMatchObject({ path: join(root, 'a.md'), text: 'NEEDLE first' });
  expect(batches.at(-1)).toMatchObject({ scanned: 123, done: true, truncated: false });
  await app.session.execute('window.stopBatches()');
});

test('a case-sensitive search finds only the exact text; a root outside the folder is refused', async () => {
  await withHost(
    `window.batches = [];
    window.stopBatches = await host.onSearchResults((batch) => window.batches.push(batch));
    await host.authorizePath(args[0]);
    await host.searchContent(7, args[0], ' the needle ', true);`,
    root,
  );
  await app.session.waitFor('return window.batches.some((b) => b.id === 7 && b.done)', 20000);
  const batches = await app.session.execute<Array<Record<string, any>>>('return window.batches');
  expect(batches.flatMap((batch) => batch.matches)).toEqual([
    {
      path: join(root, 'Zed', 'deeper', 'c.txt'),
      line: 3,
      column: 1,
      text: 'the needle',
      hitStart: 0,
      hitEnd: 10,
    },
  ]);
  await app.session.execute('window.stopBatches()');

  const refused = await app.session
    .evaluate('return window.__zarvelHostAdapter.searchContent(8, "/", "x", false)')
    .then(
      () => null,
      (error: HostRejection) => error.value,
    );
  expect(refused).toMatchObject({ code: 'not_permitted', vars: { path: '/' } });
});
