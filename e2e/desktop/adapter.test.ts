import { readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { sessionForFile, HostRejection, launchAgain, temporaryFolder } from './harness';

// The desktop adapter against the real host: commands, events and the
// hand-over, reached through the adapter the page itself uses.

const folder = temporaryFolder();
const note = join(folder.path, 'note.md');
const handedOver = join(folder.path, 'handed-over.md');

const app = sessionForFile({
  prepare: () => {
    writeFileSync(note, '# 笔记\n\nfirst\n');
    writeFileSync(handedOver, '# Handed over\n');
  },
});
afterAll(() => folder.remove());

/** Runs `body` with `host` bound to the page's adapter. */
const withHost = <T>(body: string, ...args: unknown[]) =>
  app.session.evaluate<T>(`const host = window.__zarvelHostAdapter; ${body}`, ...args);

test('the adapter reports the desktop', async () => {
  expect(await withHost('return host.environment')).toBe('desktop');
});

test('read, stat and write round-trip through the host', async () => {
  await withHost('await host.authorizePath(args[0])', note);
  const content = await withHost<{ content: string; mtime: number; size: number }>(
    'return host.read(args[0])',
    note,
  );
  expect(content).toEqual({
    content: '# 笔记\n\nfirst\n',
    mtime: Math.trunc(statSync(note).mtimeMs),
    size: Buffer.byteLength('# 笔记\n\nfirst\n'),
  });
  expect(await withHost('return host.stat(args[0])', note)).toEqual({
    path: note,
    size: content.size,
    mtime: content.mtime,
    isDir: false,
  });

  const written = await withHost<{ path: string; size: number; mtime: number }>(
    'return host.write(args[0], args[1], args[2])',
    note,
    '# 笔记\n\nsecond\n',
    content.mtime,
  );
  expect(readFileSync(note, 'utf8')).toBe('# 笔记\n\nsecond\n');
  expect(written).toMatchObject({ path: note, size: Buffer.byteLength('# 笔记\n\nsecond\n') });
});

test('a stale expected time is refused with conflict and the file stays as it is', async () => {
  await withHost('await host.authorizePath(args[0])', note);
  const before = readFileSync(note, 'utf8');
  const actual = Math.trunc(statSync(note).mtimeMs);
  const failure = await withHost<Record<string, unknown>>(
    'return host.write(args[0], "lost", 1).then(() => null, (error) => error)',
    note,
  );
  expect(failure).toMatchObject({
    code: 'conflict',
    actualMtime: actual,
    vars: { expected: '1', actual: String(actual) },
  });
  expect(readFileSync(note, 'utf8')).toBe(before);
});

test('a path that was never authorised is refused with not_permitted', async () => {
  const outside = join(folder.path, 'outside.md');
  writeFileSync(outside, 'secret');
  const rejected = await withHost('return host.read(args[0])', outside).then(
    () => null,
    (error: HostRejection) => error.value,
  );
  expect(rejected).toMatchObject({ code: 'not_permitted', vars: { path: outside } });
});

test('a file handed over by a second launch reaches onFileOpenedFromOutside', async () => {
  await withHost(`
    window.handedOver = [];
    window.stopHandOver = await host.onFileOpenedFromOutside((path) => window.handedOver.push(path));`);
  const launched = await launchAgain([handedOver]);
  expect(launched.code).toBe(0);
  await app.session.waitFor('return window.handedOver.length > 0');
  expect(await app.session.execute('return window.handedOver')).toEqual([handedOver]);
  expect(await withHost('return host.takePendingOpen()')).toBe(handedOver);

  await app.session.execute('window.stopHandOver()');
  await launchAgain([note]);
  expect(await withHost('return host.takePendingOpen()')).toBe(note);
  expect(await app.session.execute('return window.handedOver')).toEqual([handedOver]);
});

test('a change to the watched file reaches onFileChanged', async () => {
  const watched = join(folder.path, 'watched.md');
  writeFileSync(watched, 'one\n');
  await withHost(
    `await host.authorizePath(args[0]);
     window.changes = [];
     window.stopChanges = await host.onFileChanged((event) => window.changes.push(event));
     await host.watchFile(args[0]);`,
    watched,
  );
  // The watch takes the file's state before it answers, so a change made at
  // once is a change.
  writeFileSync(watched, 'two, and longer\n');
  await app.session.waitFor('return window.changes.length > 0', 10000);
  await withHost('window.stopChanges(); await host.unwatchFile()');
  const [change] =
    await app.session.execute<Array<Record<string, unknown>>>('return window.changes');
  expect(change).toMatchObject({
    path: watched,
    exists: true,
    size: Buffer.byteLength('two, and longer\n'),
  });
});
