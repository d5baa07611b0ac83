import { describe, expect, test } from 'vitest';
import { MemoryStorage } from '../host-adapter/memory-storage.test-support';
import {
  commandMap,
  displayAccelerator,
  editorActionMap,
  menuAccelerators,
  nativeAccelerator,
  normalizeAccelerator,
  readOverrides,
  resolveBindings,
  SHORTCUT_ROWS,
  withOverride,
  writeOverrides,
} from './shortcuts';

describe('accelerator texts', () => {
  test.each([
    ['mod+shift+k', 'Mod+Shift+K'],
    ['Alt+Shift+Mod+f12', 'Mod+Shift+Alt+F12'],
    ['Mod+,', 'Mod+,'],
    ['Mod+\\', 'Mod+\\'],
    ['', ''],
    ['Shift+K', null],
    ['Mod+Mod+K', null],
    ['Mod+Enter', null],
    ['Mod', null],
    ['Mod+F13', null],
    ['Mod+Ctrl+K', null],
    ['Mod++', null],
  ])('%j normalises to %j', (text, expected) => {
    expect(normalizeAccelerator(text)).toBe(expected);
  });

  test.each([
    ['Mod+Shift+M', 'Ctrl/⌘ + Shift + M', 'CmdOrCtrl+Shift+M'],
    ['Mod+,', 'Ctrl/⌘ + ,', 'CmdOrCtrl+Comma'],
    ['Mod+Shift+[', 'Ctrl/⌘ + Shift + [', 'CmdOrCtrl+Shift+BracketLeft'],
    ['Mod+Alt+`', 'Ctrl/⌘ + Alt + `', 'CmdOrCtrl+Alt+Backquote'],
    ['Mod+=', 'Ctrl/⌘ + =', 'CmdOrCtrl+Equal'],
  ])('%s shows as %s and goes to the menu as %s', (accelerator, display, native) => {
    expect(displayAccelerator(accelerator)).toBe(display);
    expect(nativeAccelerator(accelerator)).toBe(native);
  });

  test('no shortcut goes to the menu as null', () => {
    expect(nativeAccelerator('')).toBeNull();
  });
});

describe('resolving bindings', () => {
  const defaults = resolveBindings({});

  test('without overrides every row has its default, and the table has 44 distinct rows', () => {
    expect(SHORTCUT_ROWS).toHaveLength(44);
    for (const row of SHORTCUT_ROWS) expect(defaults[row.id]).toBe(row.defaultBinding);
    expect(new Set(Object.values(defaults)).size).toBe(44);
  });

  test.each([
    ['an earlier row keeps its key', { bold: 'Mod+N' }, { new: 'Mod+N', bold: 'Mod+B' }],
    ['a reserved key gives the default', { save: 'Mod+C' }, { save: 'Mod+S' }],
    ['an invalid override gives the default', { save: 'Shift+K' }, { save: 'Mod+S' }],
    ['a later row loses to a moved earlier one', { new: 'Mod+B' }, { new: 'Mod+B', bold: '' }],
    [
      'a free key is taken, a chain of moves is followed',
      { save: 'Mod+Alt+S', saveAs: 'Mod+S' },
      { save: 'Mod+Alt+S', saveAs: 'Mod+S' },
    ],
    ['an override is normalised', { save: 'mod+alt+s' }, { save: 'Mod+Alt+S' }],
  ])('%s', (_, overrides, expected) => {
    expect(resolveBindings(overrides)).toMatchObject(expected);
  });

  test('the derived maps split the rows between the dispatch, the editor and the menu', () => {
    const bindings = resolveBindings({ sourceMode: 'Mod+Alt+M', bold: 'Mod+Alt+B' });
    const commands = commandMap(bindings);
    expect(commands['Mod+Alt+M']).toBe('sourceMode');
    expect(commands['Mod+/']).toBe('toggleSourceMode');
    expect(commands['Mod+Alt+B']).toBeUndefined(); // the rich editor performs bold
    expect(Object.values(commands)).not.toContain(null);
    expect(commands['Mod+;']).toBeUndefined(); // the code comment has no command
    expect(editorActionMap(bindings)).toMatchObject({ 'Mod+Alt+B': 'bold', 'Mod+1': 'heading-1' });
    const menu = menuAccelerators(bindings);
    expect(menu).toMatchObject({
      sourceMode: 'CmdOrCtrl+Alt+M',
      formatBold: 'CmdOrCtrl+Alt+B',
      settings: 'CmdOrCtrl+Comma',
      formatLink: 'CmdOrCtrl+K',
    });
    expect(menu).not.toHaveProperty('toggleSourceMode');
    expect(menu).not.toHaveProperty('prevTab');
    expect(Object.keys(menu)).toHaveLength(40);
  });
});

describe('stored overrides', () => {
  test('setting the default removes the override; none left removes the key', () => {
    const storage = new MemoryStorage();
    let overrides = withOverride({}, 'save', 'Mod+Alt+S');
    writeOverrides(storage, overrides);
    expect(JSON.parse(storage.getItem('zarvel.shortcuts.v1')!)).toEqual({ save: 'Mod+Alt+S' });
    overrides = withOverride(overrides, 'save', 'Mod+S');
    expect(overrides).toEqual({});
    writeOverrides(storage, overrides);
    expect(storage.getItem('zarvel.shortcuts.v1')).toBeNull();
  });

  test.each([
    ['{"save":"mod+alt+s","nope":"Mod+J","open":"Shift+O","new":3}', { save: 'Mod+Alt+S' }],
    ['{broken', {}],
    ['["Mod+S"]', {}],
    ['{"codeComment":""}', { codeComment: '' }],
  ])('reading %s', (stored, expected) => {
    const storage = new MemoryStorage();
    storage.setItem('zarvel.shortcuts.v1', stored);
    expect(readOverrides(storage)).toEqual(expected);
  });
});
