/** Physical key codes of the punctuation keys an accelerator may use, with the key they stand for. */
const PUNCTUATION_CODES: Readonly<Record<string, string>> = {
  Comma: ',',
  Period: '.',
  Slash: '/',
  Semicolon: ';',
  Quote: "'",
  BracketLeft: '[',
  BracketRight: ']',
  Minus: '-',
  Equal: '=',
  Backslash: '\\',
  Backquote: '`',
};

/** The parts of a key event that decide its accelerator. */
export interface KeyChord {
  code: string;
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/** The key of an accelerator, taken from the physical key so that layouts and Shift do not change it. */
function acceleratorKey(code: string, key: string): string | null {
  let match = /^Key([A-Z])$/.exec(code);
  if (match) return match[1];
  match = /^Digit([0-9])$/.exec(code);
  if (match) return match[1];
  if (/^F([1-9]|1[0-2])$/.test(code)) return code;
  const punctuation = PUNCTUATION_CODES[code];
  if (punctuation) return punctuation;
  if (/^[A-Za-z0-9]$/.test(key)) return key.toUpperCase();
  return null;
}

/**
 * The canonical accelerator text of a key press ("Mod+Shift+Alt+K"), or null
 * when it is none: exactly one of Ctrl and Meta must be held.
 */
export function chordAccelerator(chord: KeyChord): string | null {
  if (chord.ctrlKey === chord.metaKey) return null;
  const key = acceleratorKey(chord.code ?? '', chord.key ?? '');
  if (key === null) return null;
  return `Mod${chord.shiftKey ? '+Shift' : ''}${chord.altKey ? '+Alt' : ''}+${key}`;
}

/** True while an input method is composing, when no shortcut may fire. */
export function isComposing(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === 229;
}
