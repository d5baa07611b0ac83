const PUNCTUATION_CODES: Record<string, string> = {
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

type KeyLike = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>;

/** The key part of an accelerator, read from the physical key where possible. */
function acceleratorKey(event: KeyLike): string | null {
  const code = event.code ?? '';
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1];
  m = /^Digit([0-9])$/.exec(code);
  if (m) return m[1];
  if (/^F([1-9]|1[0-2])$/.test(code)) return code;
  if (code in PUNCTUATION_CODES) return PUNCTUATION_CODES[code];
  if (event.key && /^[a-z0-9]$/i.test(event.key)) return event.key.toUpperCase();
  return null;
}

/** Canonical accelerator ("Mod+Shift+K") of a key press, or null without exactly one of Ctrl/Cmd. */
export function acceleratorOf(event: KeyLike): string | null {
  if (event.ctrlKey === event.metaKey) return null;
  const key = acceleratorKey(event);
  if (!key) return null;
  return `Mod${event.shiftKey ? '+Shift' : ''}${event.altKey ? '+Alt' : ''}+${key}`;
}

/** Format ids of the editor's own shortcuts. */
export const DEFAULT_EDITOR_SHORTCUTS: Readonly<Record<string, string>> = {
  'Mod+1': 'heading-1',
  'Mod+2': 'heading-2',
  'Mod+3': 'heading-3',
  'Mod+4': 'heading-4',
  'Mod+5': 'heading-5',
  'Mod+6': 'heading-6',
  'Mod+0': 'paragraph',
  'Mod+B': 'bold',
  'Mod+I': 'italic',
  'Mod+U': 'underline',
  'Mod+Shift+X': 'strike',
  'Mod+E': 'code',
  'Mod+K': 'link',
  'Mod+Shift+Q': 'quote',
  'Mod+Shift+8': 'bullet-list',
  'Mod+Shift+9': 'ordered-list',
  'Mod+Shift+7': 'task-list',
  'Mod+Shift+K': 'code-block',
  'Mod+Shift+T': 'table',
  'Mod+Shift+R': 'clear',
};

/** True for key events that belong to an input method (composition or key code 229). */
export function isImeKeyEvent(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === 229;
}
