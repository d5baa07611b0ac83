import { existsSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { sessionForFile, temporaryFolder, type Session } from './harness';
import { pressKeys } from './keyboard';
import { findItem, menuWhere as menuWhereIn, shownMenu, type ShownItem } from './native-menu';
import { windowWithTitle } from './shell-close-request';
import { windowOrigin } from './shell-drag-source';

// The native menu bar of the real window and the recent list behind it.

const folder = temporaryFolder();
const config = join(folder.path, 'config');
const note = join(folder.path, 'note.md');
// The host writes each menu it installs here, as the labels, marks and
// accelerators of its real widgets.
const snapshot = join(folder.path, 'menu.json');

// Registered first, so it runs after the program has ended and written its last files.
afterAll(() => folder.remove());
const app = sessionForFile({
  // Page storage of its own too: the language chosen below stays in this test.
  env: {
    XDG_CONFIG_HOME: config,
    XDG_DATA_HOME: join(folder.path, 'data'),
    XDG_CACHE_HOME: join(folder.path, 'cache'),
    ZARVEL_TEST_MENU_SNAPSHOT: snapshot,
  },
  prepare: () => writeFileSync(note, '# note\n'),
});
// The page relabels the menu in its own language at start: Chinese here, like the built-in labels.
beforeAll(async () => {
  await app.session.execute(
    'localStorage.setItem("zarvel.locale.v1", "zh-CN"); window.beforeReload = true; location.reload()',
  );
  await app.session.waitFor(
    'return !window.beforeReload && window.__zarvelHostAdapter !== undefined && document.documentElement.lang === "zh-CN"',
  );
  // The menu the reloaded page asked for, not the one before it.
  await menuWhere((items) => find(items, 'langZh')?.checked === true);
});

const withHost = <T>(session: Session, body: string, ...args: unknown[]) =>
  session.evaluate<T>(`const host = window.__zarvelHostAdapter; ${body}`, ...args);

const shown = async () => shownMenu(snapshot);
const find = findItem;
const menuWhere = (accept: (items: ShownItem[]) => boolean) => menuWhereIn(snapshot, accept);

/** Collects the ids the menu sends to the page from now on (one listener per page). */
async function recordMenuCommands(session: Session) {
  await withHost(
    session,
    `window.menuCommands = [];
     if (!window.menuListening) {
       window.menuListening = true;
       await host.onMenuCommand((id) => window.menuCommands.push(id));
     }`,
  );
}

test('the menu starts with its Chinese labels, default accelerators and an empty recent list', async () => {
  const items = await menuWhere(() => true);
  expect(items.map((item) => item.label)).toEqual(['文件', '编辑', '格式', '视图', '语言', '帮助']);
  expect(find(items, 'save')).toMatchObject({ label: '保存', accelerator: '<Primary>s' });
  expect(find(items, 'recent')?.children).toEqual([
    { id: 'recentEmpty', label: '（无最近文件）', enabled: false },
  ]);
});

test('labels, check marks and the recent submenu follow what the page sends', async () => {
  await withHost(
    app.session,
    `await host.setMenuLabels({ file: 'File', edit: 'Edit', save: 'Save' });`,
  );
  let items = await menuWhere((now) => now[0].label === 'File');
  expect(items[1].label).toBe('Edit');
  expect(items[2].label).toBe('格式'); // not sent: the built-in label stays
  expect(find(items, 'save')?.label).toBe('Save');

  await withHost(app.session, `await host.setMenuChecked(['editMode', 'langEn', 'themeDark']);`);
  items = await menuWhere((now) => find(now, 'editMode')?.checked === true);
  expect(find(items, 'langEn')?.checked).toBe(true);
  expect(find(items, 'sourceMode')?.checked).toBe(false);
  await withHost(app.session, `await host.setMenuChecked(['sourceMode']);`);
  items = await menuWhere((now) => find(now, 'sourceMode')?.checked === true);
  expect(find(items, 'editMode')?.checked).toBe(false);
  expect(find(items, 'themeDark')?.checked).toBe(false);

  const id = `recent:${note}`;
  await withHost(app.session, `await host.setMenuRecent([{ id: args[0], label: 'note.md' }]);`, id);
  items = await menuWhere((now) => find(now, id) !== undefined);
  expect(find(items, 'recent')?.children).toEqual([{ id, label: 'note.md' }]);
});

test('a user accelerator replaces the default, shows in the menu and fires from the keyboard', async () => {
  await withHost(
    app.session,
    `await host.setMenuAccelerators({ save: 'CmdOrCtrl+Shift+Y', open: null });`,
  );
  const items = await menuWhere((now) => find(now, 'save')?.accelerator === '<Primary><Shift>y');
  expect(find(items, 'open')?.accelerator).toBeUndefined();
  expect(find(items, 'new')?.accelerator).toBe('<Primary>n');

  // A real key press on the window reaches the menu, which tells the page.
  const title = `Zarvel menu ${Date.now()}`;
  await withHost(app.session, 'await host.setTitle(args[0]);', title);
  let windowId: string | null = null;
  for (let attempt = 0; attempt < 100 && !windowId; attempt++) {
    windowId = await windowWithTitle(title);
    if (!windowId) await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const origin = await windowOrigin(windowId!);
  await recordMenuCommands(app.session);
  await pressKeys(origin.x + 400, origin.y + 300, ['Control_L', 'Shift_L', 'y']);
  await app.session.waitFor('return window.menuCommands.length > 0');
  expect(await app.session.execute('return window.menuCommands')).toEqual(['save']);
});

test('the recent list survives a restart, and a damaged file is replaced without failing the start', async () => {
  const pushed = await withHost<Array<{ path: string; valid: boolean }>>(
    app.session,
    'await host.authorizePath(args[0]); return host.recentPush(args[0]);',
    note,
  );
  expect(pushed.map((item) => [item.path, item.valid])).toEqual([[note, true]]);

  const restart = async () => {
    await app.session.close();
    app.session = await app.driver.session();
    await app.session.waitFor('return window.__zarvelHostAdapter !== undefined');
  };
  await restart();
  const listed = await withHost<Array<{ path: string }>>(app.session, 'return host.recentList();');
  expect(listed.map((item) => item.path)).toEqual([note]);

  const file = join(config, 'zarvel', 'recent-files.json');
  mkdirSync(join(config, 'zarvel'), { recursive: true });
  writeFileSync(file, '{"this is": not json');
  await restart();
  expect(await withHost(app.session, 'return host.recentList();')).toEqual([]);
  await withHost(app.session, 'return host.recentPush(args[0]);', note);
  expect(
    JSON.parse(readFileSync(file, 'utf8')).map((entry: { path: string }) => entry.path),
  ).toEqual([note]);
});
