import { readdirSync, readFileSync, realpathSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { sessionForFile, HostRejection, temporaryFolder } from './harness';

const folder = temporaryFolder();
const doc = join(folder.path, 'notes.md');
const original = '\uFEFF# 笔记\r\n\r\nfirst line\n';

const app = sessionForFile({
  prepare: () => {
    writeFileSync(doc, original);
  },
});
afterAll(() => folder.remove());

const rejection = (promise: Promise<unknown>) =>
  promise.then(
    () => undefined,
    (error: HostRejection) => error.value,
  );

test('a document is authorised, read, saved conditionally and refused on conflict', async () => {
  const canonical = realpathSync(doc);
  expect(await rejection(app.session.invoke('fs_read', { path: doc }))).toEqual({
    code: 'not_permitted',
    message: `路径未获授权，拒绝访问: ${doc}`,
    vars: { path: doc },
  });

  // A document may be declared by the page itself; a folder only when the
  // host handed it over (e2e/desktop/page-security.test.ts).
  const declared = await app.session.invoke<Record<string, unknown>>('authorize_path', {
    path: doc,
  });
  expect(declared).toMatchObject({ path: canonical, isDir: false });

  const read = await app.session.invoke<{ content: string; mtime: number; size: number }>(
    'fs_read',
    {
      path: doc,
    },
  );
  expect(read.content).toBe(original);
  expect(read.size).toBe(Buffer.byteLength(original));

  const saved = await app.session.invoke<{ path: string; mtime: number; size: number }>(
    'fs_write',
    {
      path: doc,
      content: '# 笔记\n\nedited\n',
      expectedMtime: read.mtime,
    },
  );
  expect(saved.path).toBe(canonical);
  expect(readFileSync(doc, 'utf8')).toBe('# 笔记\n\nedited\n');

  // Another program saves the file; the next save with the old time is refused.
  writeFileSync(doc, 'changed elsewhere\n');
  const later = (saved.mtime + 5000) / 1000;
  utimesSync(doc, later, later);
  const onDisk = await app.session.invoke<{ mtime: number }>('fs_stat', { path: doc });
  const conflict = (await rejection(
    app.session.invoke('fs_write', { path: doc, content: 'mine', expectedMtime: saved.mtime }),
  )) as Record<string, unknown>;
  expect(conflict).toEqual({
    code: 'conflict',
    message: `磁盘文件已被外部修改（期望 mtime ${saved.mtime}，实际 ${onDisk.mtime}）`,
    actualMtime: onDisk.mtime,
    vars: { expected: String(saved.mtime), actual: String(onDisk.mtime) },
  });
  expect(readFileSync(doc, 'utf8')).toBe('changed elsewhere\n');
  expect(readdirSync(folder.path).filter((name) => name.endsWith('.mdwriter.tmp'))).toEqual([]);
});

test('the watched document reports an outside save as an event', async () => {
  await app.session.execute(`window.__fsEvents = [];
    window.__ZARVEL__.listen('app://fs-changed', (payload) => window.__fsEvents.push(payload));`);
  // The watch takes the file's state before it answers.
  expect(await app.session.invoke('watch_file', { path: doc })).toBeNull();
  writeFileSync(doc, 'saved by another program\n');
  await app.session.waitFor('return window.__fsEvents.length > 0', 5000);
  const events = await app.session.execute<Record<string, unknown>[]>('return window.__fsEvents');
  expect(events).toHaveLength(1);
  expect(events[0]).toMatchObject({ path: realpathSync(doc), exists: true, size: 25 });
  expect(await app.session.invoke('unwatch_file')).toBeNull();
});

// Texts of 64 KiB and more travel beside the call's JSON text, in both directions.
test.each([
  [
    'CRLF, a byte-order mark and characters beyond the BMP',
    '\uFEFF# 长文\r\n',
    'line 笔记 😀 \\ "q"\r\n',
  ],
  ['a NUL, which C strings would cut short', '# nul\n', 'before\u0000after\n'],
])('a long text with %s is written and read back exactly', async (_, head, line) => {
  const big = join(folder.path, `long-${line.length}.md`);
  const text = head + line.repeat(Math.ceil(300_000 / line.length));
  await app.session.invoke('authorize_path', { path: big });
  const outcome = await app.session.evaluate<{ same: boolean; length: number; size: number }>(
    `const text = args[1] + args[2].repeat(Math.ceil(300000 / args[2].length));
     await window.__ZARVEL__.invoke('fs_write', { path: args[0], content: text });
     const read = await window.__ZARVEL__.invoke('fs_read', { path: args[0] });
     return { same: read.content === text, length: read.content.length, size: read.size };`,
    big,
    head,
    line,
  );
  expect(outcome).toEqual({ same: true, length: text.length, size: Buffer.byteLength(text) });
  expect(readFileSync(big)).toEqual(Buffer.from(text, 'utf8'));
});

test('a long text with a lone surrogate is refused, and the file is left as it was', async () => {
  const big = join(folder.path, 'lone.md');
  writeFileSync(big, 'kept\n');
  await app.session.invoke('authorize_path', { path: big });
  const refused = await app.session.evaluate<string>(
    `const text = 'x'.repeat(100000) + '\\uD800' + 'y'.repeat(10);
     return window.__ZARVEL__.invoke('fs_write', { path: args[0], content: text }).then(
       () => 'written', (error) => String(error));`,
    big,
  );
  // The host cannot read the call, so it cannot tell whose it is either.
  expect(refused).toBe("the host answers only the application's own page");
  expect(readFileSync(big, 'utf8')).toBe('kept\n');
});
