import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { Driver, temporaryFolder, type Session } from './harness';
import { pressKeys } from './keyboard';
import {
  chooseInMenu as choose,
  findItem,
  menuWhere as menuWhere_,
  windowPoint as windowPoint_,
  type ShownItem,
} from './native-menu';

// The preferences of the real program: the native menu in the interface language, its check marks
// and recent entries, a shortcut set in the preferences dialog, and all of it after a restart.

const folder = temporaryFolder();
const snapshot = join(folder.path, 'menu.json');
const note = join(folder.path, 'note.md');
// Settings, page storage and caches of its own, kept across the restart.
const env: Record<string, string> = { ZARVEL_TEST_MENU_SNAPSHOT: snapshot };
for (const name of ['XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME'])
  env[name] = join(folder.path, name.toLowerCase());

let driver: Driver;
let session: Session;

beforeAll(async () => {
  writeFileSync(note, '# A note\n\nSome text.\n');
  driver = await Driver.start({ env });
  session = await started();
});
afterAll(async () => {
  await session?.close();
  await driver?.stop();
  folder.remove();
});

async function started(): Promise<Session> {
  const next = await driver.session();
  await next.waitFor('return window.__zarvelPreferences !== undefined');
  return next;
}

async function restart(): Promise<void> {
  await session.close();
  session = await started();
}

const find = findItem;
const menuWhere = (accept: (items: ShownItem[]) => boolean) => menuWhere_(snapshot, accept);
const chooseInMenu = (id: string) => choose(session, id);
const windowPoint = () => windowPoint_(session);

const labelsOf = (items: ShownItem[]) => items.map((item) => item.label);

test('the menu speaks the chosen language and follows a change of it', async () => {
  await session.execute(
    'localStorage.setItem("zarvel.locale.v1", "zh-CN"); window.beforeReload = true; location.reload()',
  );
  await session.waitFor(
    'return !window.beforeReload && window.__zarvelPreferences !== undefined && document.documentElement.lang === "zh-CN"',
  );
  let items = await menuWhere((now) => find(now, 'langZh')?.checked === true);
  expect(labelsOf(items)).toEqual(['文件', '编辑', '格式', '视图', '语言', '帮助']);
  expect(find(items, 'close')?.label).toBe('关闭标签页');
  expect(find(items, 'themeSystem')?.checked).toBe(true);

  await chooseInMenu('langEn');
  items = await menuWhere((now) => find(now, 'langEn')?.checked === true);
  expect(labelsOf(items)).toEqual(['File', 'Edit', 'Format', 'View', 'Language', 'Help']);
  expect(find(items, 'langZh')?.checked).toBe(false);
  expect(find(items, 'recentEmpty')?.label).toBe('(No recent files)');
  expect(await session.execute('return document.documentElement.lang')).toBe('en');
  // The page itself re-renders in the new language, without a reload.
  await session.waitFor(
    'return document.querySelector(".md-landing")?.innerText.includes("Write freely") && !window.beforeReload',
  );
});

test('the mode check mark follows the mode, and the theme its choice', async () => {
  await session.evaluate('await window.__zarvelShell.open(args[0]);', note);
  await session.waitFor('return document.querySelector(".md-editor h1") !== null');
  await menuWhere((now) => find(now, 'editMode')?.checked === true);
  await chooseInMenu('sourceMode');
  const items = await menuWhere((now) => find(now, 'sourceMode')?.checked === true);
  expect(find(items, 'editMode')?.checked).toBe(false);
  await chooseInMenu('themeDark');
  await menuWhere((now) => find(now, 'themeDark')?.checked === true);
  expect(await session.execute('return document.documentElement.dataset.theme')).toBe('dark');
  await chooseInMenu('editMode');
  await menuWhere((now) => find(now, 'editMode')?.checked === true);
});

test('a recent entry chosen in the real menu opens its file', async () => {
  const id = `recent:${note}`;
  await menuWhere((now) => find(now, 'recent')?.children?.[0]?.id === id);
  await session.evaluate(
    'await window.__zarvelShell.closeTab(window.__zarvelShell.getState().activeId);',
  );
  await session.waitFor('return document.querySelector(".md-landing") !== null');
  // F10 opens the menu bar, Down walks to "Recent" (the fourth item), Right opens its submenu on the
  // first entry, Return chooses it.
  const point = await windowPoint();
  for (const key of ['F10', 'Down', 'Down', 'Down', 'Down', 'Right', 'Return'])
    await pressKeys(point.x, point.y, [key]);
  await session.waitFor(
    `return window.__zarvelShell.getState().document?.path === ${JSON.stringify(note)}`,
  );
});

test('a shortcut set in the preferences dialog fires its command and shows in the menu', async () => {
  const point = await windowPoint();
  await pressKeys(point.x, point.y, ['Control_L', 'comma']);
  await session.waitFor('return document.querySelector(".md-preferences") !== null');
  // While the dialog is open the menu takes no keys, so the combination reaches the capture.
  await menuWhere((now) => find(now, 'save')?.accelerator === undefined);
  await session.execute(
    'document.querySelector("[data-shortcut=sourceMode] [data-action=change]").click()',
  );
  await session.waitFor(
    'return document.querySelector("[data-shortcut=sourceMode] [data-action=cancel]") !== null',
  );
  await pressKeys(point.x, point.y, ['Control_L', 'Alt_L', 'j']);
  await session.waitFor(
    'return document.querySelector("[data-shortcut=sourceMode] .md-pref-binding").textContent === "Ctrl/⌘ + Alt + J"',
  );
  await pressKeys(point.x, point.y, ['Escape']);
  await session.waitFor('return document.querySelector(".md-preferences") === null');
  const items = await menuWhere(
    (now) => find(now, 'sourceMode')?.accelerator === '<Primary><Alt>j',
  );
  expect(find(items, 'save')?.accelerator).toBe('<Primary>s');

  await pressKeys(point.x, point.y, ['Control_L', 'Alt_L', 'j']);
  await session.waitFor('return window.__zarvelShell.getState().mode === "source"');
});

test('language, theme and shortcuts survive a restart of the program', async () => {
  await restart();
  const items = await menuWhere(
    (now) =>
      find(now, 'langEn')?.checked === true &&
      find(now, 'sourceMode')?.accelerator === '<Primary><Alt>j',
  );
  expect(labelsOf(items)[0]).toBe('File');
  expect(find(items, 'themeDark')?.checked).toBe(true);
  expect(await session.execute('return document.documentElement.dataset.theme')).toBe('dark');
  expect(await session.execute('return localStorage.getItem("zarvel.shortcuts.v1")')).toBe(
    JSON.stringify({ sourceMode: 'Mod+Alt+J' }),
  );
});
