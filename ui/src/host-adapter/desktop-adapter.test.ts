// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { beforeAll, beforeEach, describe, expect, test } from 'vitest';
import type { HostBridge } from './bridge';
import { DesktopHostAdapter } from './desktop-adapter';
import { createHostAdapter } from './index';
import { holdSubscription } from './subscription';
import { ShellEvent, ShellOperation } from './shell-protocol';

// The page side is the real injected bridge; only WebKit's message channel,
// which exists solely inside the host's web view, is stood in for here.
interface Sent {
  channel: 'zarvel' | 'zarvelShell';
  name: string;
  args: Record<string, unknown>;
}
type Answer = { ok: true; value: unknown } | { ok: false; error: unknown };

let sent: Sent[] = [];
let answer: (message: Sent) => Answer | Promise<Answer> = () => ({ ok: true, value: null });
let bridge: HostBridge & { __emit(name: string, payload: unknown): void };
const pageToken = '0123456789abcdef0123456789abcdef';

beforeAll(() => {
  const channel = (name: Sent['channel']) => ({
    // The bridge sends JSON text carrying the token the host gave its document.
    async postMessage(text: string) {
      const message = JSON.parse(text) as {
        token: string;
        command?: string;
        operation?: string;
        args: Record<string, unknown>;
      };
      expect(message.token).toBe(pageToken);
      const entry = {
        channel: name,
        name: (message.command ?? message.operation)!,
        args: message.args,
      };
      sent.push(entry);
      return JSON.stringify(await answer(entry));
    },
  });
  (window as unknown as { webkit: unknown }).webkit = {
    messageHandlers: { zarvel: channel('zarvel'), zarvelShell: channel('zarvelShell') },
  };
  const source = readFileSync(
    resolve(dirname(fileURLToPath(import.meta.url)), '../../../host/src/gtk/bridge.js'),
    'utf8',
  );
  // The host injects the script with the token of this document's load.
  (new Function(`return (\n${source}\n);`)() as (token: string) => void)(pageToken);
  bridge = window.__ZARVEL__ as typeof bridge;
});

beforeEach(() => {
  sent = [];
  answer = () => ({ ok: true, value: null });
});

const adapter = () => new DesktopHostAdapter(bridge, window);
const shellCalls = () => sent.filter((entry) => entry.channel === 'zarvelShell');
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

test('with the host’s bridge in the page the desktop adapter is chosen', () => {
  expect(createHostAdapter().environment).toBe('desktop');
});

describe('commands', () => {
  test('each operation sends its command with the documented argument keys', async () => {
    answer = ({ name }) => ({ ok: true, value: name === 'recent_list' ? { items: [] } : null });
    const host = adapter();
    await host.read('C:\\a.md');
    await host.write('C:\\a.md', 'text');
    await host.write('C:\\a.md', 'text', 42);
    await host.searchContent(3, 'C:\\notes', 'term', true);
    await host.setMenuChecked(['editMode']);
    await host.setMenuAccelerators({ save: 'CmdOrCtrl+S', open: null });
    expect(await host.recentList()).toEqual([]);
    expect(sent.map(({ name, args }) => [name, args])).toEqual([
      ['fs_read', { path: 'C:\\a.md' }],
      ['fs_write', { path: 'C:\\a.md', content: 'text', expectedMtime: null }],
      ['fs_write', { path: 'C:\\a.md', content: 'text', expectedMtime: 42 }],
      ['search_content', { id: 3, root: 'C:\\notes', query: 'term', caseSensitive: true }],
      ['set_menu_checked', { checked: ['editMode'] }],
      ['set_menu_accelerators', { accelerators: { save: 'CmdOrCtrl+S', open: null } }],
      ['recent_list', {}],
    ]);
  });

  test('a host error rejects as the record itself', async () => {
    const record = {
      code: 'conflict',
      message: 'm',
      actualMtime: 9,
      vars: { expected: '1', actual: '9' },
    };
    answer = () => ({ ok: false, error: record });
    await expect(adapter().write('a.md', 'x', 1)).rejects.toEqual(record);
  });

  test('listDir authorises the folder first and returns the entries in listing order', async () => {
    answer = ({ name }) =>
      name === 'list_dir'
        ? {
            ok: true,
            value: {
              entries: [
                { name: 'b.md', path: '/n/b.md', isDir: false, hasMd: true },
                { name: 'Zeta', path: '/n/Zeta', isDir: true, hasMd: false },
                { name: 'A.md', path: '/n/A.md', isDir: false, hasMd: true },
              ],
            },
          }
        : { ok: true, value: { path: '/n', size: 0, mtime: 0, isDir: true } };
    const entries = await adapter().listDir('/n');
    expect(sent.map((entry) => entry.name)).toEqual(['authorize_path', 'list_dir']);
    expect(entries.map((entry) => entry.name)).toEqual(['Zeta', 'A.md', 'b.md']);
  });

  test('a failed authorisation stops the listing with its error', async () => {
    answer = () => ({
      ok: false,
      error: { code: 'not_found', message: 'm', vars: { path: '/x' } },
    });
    await expect(adapter().listDir('/x')).rejects.toMatchObject({ code: 'not_found' });
    expect(sent.map((entry) => entry.name)).toEqual(['authorize_path']);
  });

  test('images become data URLs, and failures of the lenient operations become null or false', async () => {
    answer = () => ({ ok: true, value: { base64: 'iVBO', mime: 'image/png', size: 3 } });
    expect(await adapter().readImage('a.png', null)).toBe('data:image/png;base64,iVBO');
    answer = () => ({ ok: false, error: { code: 'unsupported_image', message: 'm', vars: {} } });
    const host = adapter();
    expect(await host.readImage('a.png', 'doc.md')).toBeNull();
    expect(await host.readModel('a.glb', 'doc.md')).toBeNull();
    expect(await host.readRemoteImage('https://x/a.png')).toBeNull();
    expect(await host.readClipboardText()).toBeNull();
    expect(await host.copyImage('iVBO')).toBe(false);
  });

  test('dialogs go to the shell with their filters; cancel gives null', async () => {
    answer = ({ name }) => ({
      ok: true,
      value: name === ShellOperation.saveDialog ? '/tmp/out.html' : null,
    });
    const host = adapter();
    expect(await host.pickTextFile()).toBeNull();
    expect(await host.pickExportPath('/tmp/out.html', 'html')).toBe('/tmp/out.html');
    expect(await host.pickSavePath('/tmp/a.md')).toBe('/tmp/out.html');
    const [open, exported, saved] = shellCalls();
    expect(open.args.kind).toBe('file');
    expect(open.args.title).toEqual(expect.any(String));
    const openFilters = open.args.filters as Array<{ name: string; extensions: string[] }>;
    expect(openFilters[0].extensions).toHaveLength(92);
    expect(openFilters[1].extensions).toEqual(['*']);
    expect(exported.args).toEqual({
      title: expect.any(String),
      defaultPath: '/tmp/out.html',
      filters: [{ name: expect.any(String), extensions: ['html', 'htm'] }],
    });
    expect(saved.args.filters).toEqual([
      { name: 'Markdown', extensions: ['md', 'markdown', 'mdown', 'mkd', 'txt'] },
    ]);
  });

  test('only web and mail addresses are handed to the opener', async () => {
    const host = adapter();
    await host.openExternal('https://example.org/a?b=1');
    await expect(host.openExternal('file:///etc/passwd')).rejects.toThrow(/http, https and mailto/);
    await expect(host.openExternal('javascript:alert(1)')).rejects.toThrow();
    // Cut at the NUL, the system would open another address.
    await expect(host.openExternal('http://x\u0000y')).rejects.toThrow(/control characters/);
    await expect(host.openExternal('https://e.org/\n')).rejects.toThrow(/control characters/);
    expect(shellCalls().map((entry) => entry.args)).toEqual([{ url: 'https://example.org/a?b=1' }]);
  });
});

describe('subscriptions', () => {
  test('menu events and shortcuts reach the same handler until stopped', () => {
    const host = adapter();
    host.setShortcuts({ 'Mod+O': 'open' });
    const got: string[] = [];
    const stop = host.onMenuCommand((id) => got.push(id));
    bridge.__emit('app://menu', 'saveAs');
    window.dispatchEvent(
      new KeyboardEvent('keydown', { code: 'KeyO', key: 'o', ctrlKey: true, cancelable: true }),
    );
    stop();
    bridge.__emit('app://menu', 'save');
    expect(got).toEqual(['saveAs', 'open']);
  });

  test('a stop before the registration completes leaves no listener and delivers nothing', async () => {
    const host = adapter();
    const got: string[] = [];
    const stop = holdSubscription(
      (deliver: (path: string) => void) => host.onFileOpenedFromOutside(deliver),
      (path) => got.push(path),
    );
    stop();
    bridge.__emit('app://open-path', '/early.md');
    await settle();
    bridge.__emit('app://open-path', '/late.md');
    expect(got).toEqual([]);
  });

  test('a close subscription stopped while the host is still switching leaves the close alone', async () => {
    let release: () => void = () => undefined;
    answer = ({ name }) =>
      name === ShellOperation.interceptClose
        ? new Promise((resolve) => (release = () => resolve({ ok: true, value: null })))
        : { ok: true, value: null };
    const host = adapter();
    let asked = 0;
    const stop = holdSubscription(
      (deliver: () => boolean | undefined) => host.onCloseRequested(() => deliver() ?? false),
      () => {
        asked++;
        return true;
      },
    );
    stop();
    release();
    await settle();
    release();
    await settle();
    bridge.__emit(ShellEvent.closeRequested, null);
    await settle();

    expect(asked).toBe(0);
    const switches = shellCalls().filter((entry) => entry.name === ShellOperation.interceptClose);
    expect(switches.at(-1)?.args).toEqual({ enabled: false });
  });

  test('a veto keeps the window open; without one the adapter closes it', async () => {
    const host = adapter();
    let veto = true;
    const stop = await host.onCloseRequested(() => veto);
    expect(shellCalls().map((entry) => [entry.name, entry.args])).toEqual([
      [ShellOperation.interceptClose, { enabled: true }],
    ]);

    bridge.__emit(ShellEvent.closeRequested, null);
    await settle();
    expect(shellCalls().some((entry) => entry.name === ShellOperation.close)).toBe(false);

    veto = false;
    bridge.__emit(ShellEvent.closeRequested, null);
    await settle();
    expect(shellCalls().filter((entry) => entry.name === ShellOperation.close)).toHaveLength(1);

    stop();
    await settle();
    expect(shellCalls().at(-1)).toMatchObject({
      name: ShellOperation.interceptClose,
      args: { enabled: false },
    });
  });

  test('a drop point in device pixels is turned into CSS pixels', async () => {
    Object.defineProperty(window, 'devicePixelRatio', { value: 2, configurable: true });
    const host = adapter();
    const drops: unknown[] = [];
    const stop = await host.onFilesDropped((drop) => drops.push(drop));
    bridge.__emit(ShellEvent.fileDrop, { paths: ['/a.md', '/b.png'], x: 300, y: 101 });
    Object.defineProperty(window, 'devicePixelRatio', { value: 0, configurable: true });
    bridge.__emit(ShellEvent.fileDrop, { paths: ['/c.md'], x: 30, y: 40 });
    stop();
    bridge.__emit(ShellEvent.fileDrop, { paths: ['/d.md'], x: 1, y: 1 });
    expect(drops).toEqual([
      { paths: ['/a.md', '/b.png'], position: { x: 150, y: 50.5 } },
      { paths: ['/c.md'], position: { x: 30, y: 40 } },
    ]);
  });
});
