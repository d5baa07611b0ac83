// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { BrowserHostAdapter } from '../host-adapter/browser-adapter';
import type { HostAdapter } from '../host-adapter/host-adapter';
import { MemoryStorage } from '../host-adapter/memory-storage.test-support';
import { Preferences } from './preferences';
import { currentLocale } from './translate';

/** The browser adapter with the native menu's side recorded, and menu activations sent by hand. */
function recordingHost(storage: MemoryStorage) {
  const host: HostAdapter = new BrowserHostAdapter(window, { storage });
  const record = {
    host,
    labels: [] as Array<Record<string, string>>,
    accelerators: [] as Array<Record<string, string | null>>,
    shortcuts: [] as Array<Record<string, string>>,
    handlers: [] as Array<(id: string) => void>,
    choose(id: string) {
      for (const handler of record.handlers) handler(id);
    },
  };
  const dispatch = host.setShortcuts.bind(host);
  const subscribe = host.onMenuCommand.bind(host);
  host.setMenuLabels = async (labels) => void record.labels.push({ ...labels });
  host.setMenuAccelerators = async (map) => void record.accelerators.push({ ...map });
  host.setShortcuts = (map) => {
    record.shortcuts.push({ ...map });
    dispatch(map);
  };
  host.onMenuCommand = (handler) => {
    record.handlers.push(handler);
    const stop = subscribe(handler);
    return () => {
      record.handlers = record.handlers.filter((other) => other !== handler);
      stop();
    };
  };
  return record;
}

let storage: MemoryStorage;
let host: ReturnType<typeof recordingHost>;
let preferences: Preferences;
let stop: () => void;
let checksSent = 0;

function startWith(stored: Record<string, string> = {}) {
  storage = new MemoryStorage();
  for (const [key, value] of Object.entries(stored)) storage.setItem(key, value);
  host = recordingHost(storage);
  checksSent = 0;
  preferences = new Preferences({
    host: host.host,
    page: window,
    storage,
    onChecksChanged: () => checksSent++,
  });
  stop = preferences.start();
}

beforeEach(() => startWith());
afterEach(() => stop());

const last = <T>(list: T[]) => list[list.length - 1];
const capture = (...presses: Array<string | null>) => {
  for (const press of presses) preferences.captureKey(press);
};

describe('language', () => {
  test('a stored choice gives the labels, the page language and the check mark at start', () => {
    stop();
    startWith({ 'zarvel.locale.v1': 'zh-CN' });
    expect(currentLocale()).toBe('zh-CN');
    expect(document.documentElement.lang).toBe('zh-CN');
    const labels = last(host.labels);
    expect(Object.keys(labels)).toHaveLength(74);
    expect(labels).toMatchObject({ file: '文件', close: '关闭标签页', formatCode: '行内代码' });
    expect(preferences.checkedIds()).toEqual(['langZh', 'themeSystem']);
  });

  test('choosing a language from the menu relabels, stores, and asks for the marks again', () => {
    host.choose('langEn');
    expect(last(host.labels)).toMatchObject({ file: 'File', recentEmpty: '(No recent files)' });
    expect(storage.getItem('zarvel.locale.v1')).toBe('en');
    expect(preferences.checkedIds()[0]).toBe('langEn');
    const sent = host.labels.length;
    const checks = checksSent;
    host.choose('langEn'); // the current choice again does nothing
    expect(host.labels).toHaveLength(sent);
    expect(checksSent).toBe(checks);
  });
});

describe('theme', () => {
  test.each([
    ['themeDark', 'dark', 'dark'],
    ['themeMint', 'mint', 'mint'],
    ['themeParchment', 'parchment', 'parchment'],
  ])('%s sets the page theme and is stored', (id, choice, attribute) => {
    host.choose(id);
    expect(document.documentElement.dataset.theme).toBe(attribute);
    expect(storage.getItem('zarvel.theme.v1')).toBe(choice);
    expect(preferences.checkedIds()[1]).toBe(id);
  });
});

describe('shortcuts', () => {
  test('the dispatch and the menu get the bindings; both go quiet while the dialog is open', () => {
    expect(last(host.shortcuts)).toMatchObject({ 'Mod+S': 'save', 'Mod+,': 'settings' });
    expect(last(host.accelerators)).toMatchObject({ save: 'CmdOrCtrl+S' });
    host.choose('settings');
    expect(preferences.getState().dialogOpen).toBe(true);
    expect(last(host.shortcuts)).toEqual({});
    expect(Object.values(last(host.accelerators)).every((value) => value === null)).toBe(true);
    preferences.startCapture('save');
    capture('Mod+Alt+S');
    preferences.closeDialog();
    expect(last(host.shortcuts)).toMatchObject({ 'Mod+Alt+S': 'save' });
    expect(last(host.shortcuts)['Mod+S']).toBeUndefined();
    expect(last(host.accelerators)).toMatchObject({ save: 'CmdOrCtrl+Alt+S' });
    expect(JSON.parse(storage.getItem('zarvel.shortcuts.v1')!)).toEqual({ save: 'Mod+Alt+S' });
  });

  test.each([
    ['Mod+Z', 'settings.shortcutReserved', undefined],
    [null, 'settings.shortcutNeedMod', undefined],
    ['Mod+O', 'settings.shortcutConflict', 'Open…'],
  ])('pressing %s while capturing refuses with %s and keeps listening', (press, key, action) => {
    preferences.openDialog();
    preferences.startCapture('bold');
    capture(press);
    const state = preferences.getState();
    expect(state.capture?.message?.key).toBe(key);
    if (action) expect(state.capture?.message?.values).toEqual({ action });
    expect(state.bindings.bold).toBe('Mod+B');
  });

  test('taking the source toggle’s key, then Escape, restores both bindings', () => {
    preferences.openDialog();
    preferences.startCapture('save');
    capture('Mod+/');
    expect(preferences.getState().offer?.message.key).toBe('settings.shortcutTakeover');
    preferences.confirmTakeover();
    expect(preferences.getState().bindings.save).toBe('Mod+/');
    expect(preferences.getState().capture).toMatchObject({
      id: 'toggleSource',
      message: { key: 'settings.shortcutTakeoverHint' },
    });
    capture('Escape');
    expect(preferences.getState().bindings).toMatchObject({ save: 'Mod+S', toggleSource: 'Mod+/' });
    expect(storage.getItem('zarvel.shortcuts.v1')).toBeNull();
  });

  test('a completed takeover gives the source toggle its new key', () => {
    preferences.openDialog();
    preferences.startCapture('save');
    capture('Mod+/');
    preferences.confirmTakeover();
    capture('Mod+Alt+/');
    expect(preferences.getState().capture).toBeNull();
    expect(preferences.getState().bindings).toMatchObject({
      save: 'Mod+/',
      toggleSource: 'Mod+Alt+/',
    });
    // Closing now keeps them: the takeover is complete.
    preferences.closeDialog();
    expect(preferences.getState().bindings.save).toBe('Mod+/');
  });

  test('closing the dialog during a takeover rolls it back', () => {
    preferences.openDialog();
    preferences.startCapture('bold');
    capture('Mod+/');
    preferences.confirmTakeover();
    preferences.closeDialog();
    expect(preferences.getState().overrides).toEqual({});
  });

  test('an override that leaves a row and its default taken shows the row unbound', () => {
    stop();
    startWith({ 'zarvel.shortcuts.v1': JSON.stringify({ new: 'Mod+B' }) });
    expect(preferences.getState().bindings).toMatchObject({ new: 'Mod+B', bold: '' });
  });
});

describe('settings', () => {
  test('a change applies to the page and is stored; the wheel with Ctrl steps the font scale', () => {
    preferences.setSettings({ ...preferences.getState().settings, editorMargin: 40 });
    expect(document.documentElement.style.getPropertyValue('--md-editor-margin')).toBe('40px');
    expect(JSON.parse(storage.getItem('zarvel.settings.v1')!).editorMargin).toBe(40);
    for (let notch = 0; notch < 3; notch++)
      window.dispatchEvent(
        new WheelEvent('wheel', { deltaY: -100, ctrlKey: true, cancelable: true }),
      );
    expect(preferences.getState().settings.fontScale).toBe('xlarge');
    expect(document.documentElement.style.getPropertyValue('--md-body-size')).toBe('19px');
    window.dispatchEvent(new WheelEvent('wheel', { deltaY: 30, ctrlKey: true, cancelable: true }));
    expect(preferences.getState().settings.fontScale).toBe('xlarge'); // 30 px is below a step
    window.dispatchEvent(
      new WheelEvent('wheel', { deltaY: 3, deltaMode: 1, ctrlKey: true, cancelable: true }),
    );
    expect(preferences.getState().settings.fontScale).toBe('large');
  });
});
