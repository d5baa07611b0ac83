import { expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { chromiumWith, loadModule, openPage, startDevServer } from './harness';

// The browser fallback in a real Chromium page with real local storage: each
// test starts from a clean profile.

const app = chromiumWith(startDevServer);

/** A clean page with the app running and its adapter module loaded as `window.ha`. */
async function freshPage(): Promise<Page> {
  const page = await openPage(app.browser, app.server.url + '/');
  await expect.poll(() => page.getAttribute('.md-app', 'data-environment')).toBe('browser');
  await loadModule(page, '/src/host-adapter/index.ts', 'ha');
  return page;
}

/** Runs an async function body in the page with `host` bound to the page's adapter. */
function inPage<T>(page: Page, body: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    ([source, values]) => {
      const host = (window as any).ha.hostAdapter();
      return new Function('host', 'args', `return (async () => { ${source} })();`)(host, values);
    },
    [body, args] as const,
  );
}

test('a clean profile starts in browser mode and seeds the store at once', async () => {
  const page = await freshPage();
  const stored = await page.evaluate(() =>
    JSON.parse(localStorage.getItem('zarvel.browser-fs.v1')!),
  );
  expect(Object.keys(stored)).toEqual([
    'demo.md',
    'notes/大纲与文件树.md',
    'notes/子目录/深层笔记.md',
    'todo.md',
  ]);
  expect(await inPage(page, 'return host.environment')).toBe('browser');
  expect(await inPage(page, 'return (await host.listDir("")).map((e) => e.name)')).toEqual([
    'notes',
    'demo.md',
    'todo.md',
  ]);
  expect(page.pageErrors).toEqual([]);
});

test('documents are read and written through the adapter, and a stale time is a conflict', async () => {
  const page = await freshPage();
  const demo = await inPage<{ content: string; mtime: number }>(
    page,
    'return host.read("demo.md")',
  );
  expect(demo.content).toContain('# 澄页功能演示');

  const saved = await inPage<{ mtime: number; size: number }>(
    page,
    'return host.write("demo.md", args[0], args[1])',
    '# 改过了\n',
    demo.mtime,
  );
  expect(saved.size).toBe(Buffer.byteLength('# 改过了\n'));

  const failure = await inPage<Record<string, unknown>>(
    page,
    'return host.write("demo.md", "lost", args[0]).then(() => null, (e) => ({ name: e.name, code: e.code, actualMtime: e.actualMtime, vars: e.vars, described: window.ha.describe(e, "en") }))',
    demo.mtime,
  );
  expect(failure).toEqual({
    name: 'FsFailure',
    code: 'conflict',
    actualMtime: saved.mtime,
    vars: { expected: String(demo.mtime), actual: String(saved.mtime) },
    described: `The file changed on disk (expected mtime ${demo.mtime}, found ${saved.mtime})`,
  });

  // Kept in local storage across a reload, and not re-seeded.
  await page.reload();
  await loadModule(page, '/src/host-adapter/index.ts', 'ha');
  expect(await inPage(page, 'return (await host.read("demo.md")).content')).toBe('# 改过了\n');
});

test('a missing document is created by reading it; stat of a missing one fails not_found', async () => {
  const page = await freshPage();
  const failure = await inPage(
    page,
    'return host.stat("ideas/new.md").then(() => null, (e) => [e.code, e.message])',
  );
  expect(failure).toEqual(['not_found', '找不到文件：ideas/new.md']);
  expect(await inPage(page, 'return (await host.read("ideas\\\\new.md")).content')).toBe('');
  expect(await inPage(page, 'return (await host.stat("ideas/new.md")).path')).toBe('ideas/new.md');
});

test('an unreadable store is replaced by the samples on the next start', async () => {
  const page = await freshPage();
  await page.evaluate(() => localStorage.setItem('zarvel.browser-fs.v1', '{broken'));
  await page.reload();
  await loadModule(page, '/src/host-adapter/index.ts', 'ha');
  expect(await inPage(page, 'return (await host.searchDir("", true)).files.length')).toBe(4);
});

test('pickers ask with the prompt box: the offered default, cancel and the empty folder answer', async () => {
  const page = await freshPage();
  const asked: Array<[string, string]> = [];
  const replies = ['notes/picked.md', null, ''];
  page.on('dialog', (dialog) => {
    asked.push([dialog.message(), dialog.defaultValue()]);
    const reply = replies.shift();
    if (reply === null) void dialog.dismiss();
    else void dialog.accept(reply);
  });
  expect(await inPage(page, 'return host.pickTextFile()')).toBe('notes/picked.md');
  expect(await inPage(page, 'return host.pickSavePath("draft.md")')).toBeNull();
  expect(await inPage(page, 'return host.pickFolder()')).toBe('');
  expect(asked.map(([, offered]) => offered)).toEqual(['demo.md', 'draft.md', '']);
  expect(asked.every(([message]) => message.length > 0)).toBe(true);
});

test('writeBytes downloads the bytes under the file name', async () => {
  const page = await freshPage();
  const [download, stat] = await Promise.all([
    page.waitForEvent('download'),
    inPage<{ path: string; size: number; isDir: boolean }>(
      page,
      'return host.writeBytes("C:\\\\exports\\\\report.html", window.ha.textToBase64("<p>澄页</p>"))',
    ),
  ]);
  expect(download.suggestedFilename()).toBe('report.html');
  expect(stat).toMatchObject({
    path: 'C:\\exports\\report.html',
    size: Buffer.byteLength('<p>澄页</p>'),
    isDir: false,
  });
  const stream = await download.createReadStream();
  const chunks: Buffer[] = [];
  for await (const chunk of stream) chunks.push(chunk as Buffer);
  expect(Buffer.concat(chunks).toString('utf8')).toBe('<p>澄页</p>');
});

test('the simulated search streams its batches to the page', async () => {
  const page = await freshPage();
  const batches = await inPage<
    Array<{ id: number; matches: Array<{ path: string; line: number }>; done: boolean }>
  >(
    page,
    `const batches = [];
     const stop = await host.onSearchResults((batch) => batches.push(batch));
     await host.searchContent(5, "", "澄页", false);
     while (!batches.some((batch) => batch.done)) await new Promise((resolve) => setTimeout(resolve, 10));
     stop();
     return batches;`,
  );
  const matches = batches.flatMap((batch) => batch.matches);
  expect(batches.every((batch) => batch.id === 5)).toBe(true);
  expect(matches.map((match) => match.path)).toEqual(['demo.md', 'todo.md']);
  expect(matches[0].line).toBe(2);
});

test('key presses reach the menu handler through the shortcut map', async () => {
  const page = await freshPage();
  await inPage(
    page,
    `window.commands = [];
     host.setShortcuts({ "Mod+S": "save", "Mod+Shift+[": "prevTab" });
     window.stopCommands = host.onMenuCommand((id) => window.commands.push(id));`,
  );
  await page.keyboard.press('Control+s');
  await page.keyboard.press('Control+Shift+BracketLeft');
  await page.keyboard.press('Control+Meta+s');
  await page.keyboard.press('Control+j');
  expect(await page.evaluate(() => (window as any).commands)).toEqual(['save', 'prevTab']);
});
