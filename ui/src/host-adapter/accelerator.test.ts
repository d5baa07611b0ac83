// @vitest-environment jsdom
import { describe, expect, test } from 'vitest';
import { chordAccelerator, type KeyChord } from '../settings/accelerator';
import { KeyboardDispatch } from './keyboard-dispatch';

const chord = (parts: Partial<KeyChord>): KeyChord => ({
  code: '',
  key: '',
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...parts,
});

describe('chordAccelerator', () => {
  test.each<[string, Partial<KeyChord>, string | null]>([
    ['Ctrl with a letter', { code: 'KeyS', key: 's', ctrlKey: true }, 'Mod+S'],
    ['Meta counts as Mod', { code: 'KeyS', key: 's', metaKey: true }, 'Mod+S'],
    ['Ctrl and Meta together', { code: 'KeyS', key: 's', ctrlKey: true, metaKey: true }, null],
    ['no Ctrl or Meta', { code: 'KeyS', key: 's', shiftKey: true }, null],
    [
      'modifiers in canonical order',
      { code: 'KeyK', key: 'K', ctrlKey: true, shiftKey: true, altKey: true },
      'Mod+Shift+Alt+K',
    ],
    [
      'the physical key wins over a shifted symbol',
      { code: 'Digit8', key: '*', ctrlKey: true, shiftKey: true },
      'Mod+Shift+8',
    ],
    [
      'the physical key wins over another layout',
      { code: 'KeyZ', key: 'y', ctrlKey: true },
      'Mod+Z',
    ],
    ['a function key', { code: 'F12', key: 'F12', ctrlKey: true }, 'Mod+F12'],
    ['F13 is not a key', { code: 'F13', key: 'F13', ctrlKey: true }, null],
    [
      'punctuation by code',
      { code: 'BracketLeft', key: '{', ctrlKey: true, shiftKey: true },
      'Mod+Shift+[',
    ],
    ['comma', { code: 'Comma', key: ',', ctrlKey: true }, 'Mod+,'],
    ['backslash', { code: 'Backslash', key: '\\', ctrlKey: true }, 'Mod+\\'],
    ['backquote', { code: 'Backquote', key: '`', ctrlKey: true }, 'Mod+`'],
    [
      'an unknown code falls back to a letter key text',
      { code: 'Unidentified', key: 'q', ctrlKey: true },
      'Mod+Q',
    ],
    ['a digit from the keypad text', { code: 'Numpad3', key: '3', ctrlKey: true }, 'Mod+3'],
    ['Enter is no accelerator key', { code: 'Enter', key: 'Enter', ctrlKey: true }, null],
    ['a modifier alone', { code: 'ControlLeft', key: 'Control', ctrlKey: true }, null],
  ])('%s', (_name, parts, expected) => {
    expect(chordAccelerator(chord(parts))).toBe(expected);
  });
});

describe('KeyboardDispatch', () => {
  const press = (init: KeyboardEventInit & { keyCode?: number }) => {
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    if (init.keyCode !== undefined)
      Object.defineProperty(event, 'keyCode', { value: init.keyCode });
    window.dispatchEvent(event);
    return event;
  };

  test('delivers the mapped command and cancels the key’s default action', () => {
    const dispatch = new KeyboardDispatch();
    dispatch.setShortcuts({ 'Mod+S': 'save', 'Mod+Shift+Alt+K': 'formatCodeBlock' });
    const got: string[] = [];
    const stop = dispatch.attach(window, (id) => got.push(id));

    const save = press({ code: 'KeyS', key: 's', ctrlKey: true });
    const unmapped = press({ code: 'KeyJ', key: 'j', ctrlKey: true });
    press({ code: 'KeyK', key: 'K', ctrlKey: true, shiftKey: true, altKey: true });
    stop();
    press({ code: 'KeyS', key: 's', ctrlKey: true });

    expect(got).toEqual(['save', 'formatCodeBlock']);
    expect(save.defaultPrevented).toBe(true);
    expect(unmapped.defaultPrevented).toBe(false);
  });

  test('ignores composition, key code 229, cancelled events and both Ctrl and Meta', () => {
    const dispatch = new KeyboardDispatch();
    dispatch.setShortcuts({ 'Mod+S': 'save' });
    const got: string[] = [];
    const stop = dispatch.attach(window, (id) => got.push(id));
    const cancelFirst = (event: Event) => event.preventDefault();

    press({ code: 'KeyS', key: 's', ctrlKey: true, isComposing: true });
    press({ code: 'KeyS', key: 'Process', ctrlKey: true, keyCode: 229 });
    press({ code: 'KeyS', key: 's', ctrlKey: true, metaKey: true });
    window.addEventListener('keydown', cancelFirst, { capture: true });
    press({ code: 'KeyS', key: 's', ctrlKey: true });
    window.removeEventListener('keydown', cancelFirst, { capture: true });
    stop();

    expect(got).toEqual([]);
  });

  test('replacing the map with an empty one turns every shortcut off', () => {
    const dispatch = new KeyboardDispatch();
    dispatch.setShortcuts({ 'Mod+S': 'save' });
    dispatch.setShortcuts({});
    const got: string[] = [];
    const stop = dispatch.attach(window, (id) => got.push(id));
    press({ code: 'KeyS', key: 's', ctrlKey: true });
    stop();
    expect(got).toEqual([]);
  });
});
