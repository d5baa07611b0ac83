// The keyboard shortcut table, the accelerator text forms, and the bindings resolved from the
// user's overrides. Earlier rows win collisions; reserved combinations belong to editing itself.
import { readStoredValue, removeStored, writeStored, type PreferenceStorage } from './storage';

export type ShortcutGroup = 'file' | 'edit' | 'view' | 'format';

export interface ShortcutRow {
  readonly id: string;
  readonly group: ShortcutGroup;
  readonly label: string;
  readonly defaultBinding: string;
  /** The command the binding sends; null for bindings another part reads (the code comment). */
  readonly command: string | null;
  /** The rich editor's own action: such rows are performed by the editor, not the dispatch. */
  readonly editor: string | null;
  /** Whether the command has a native menu item (its menu id is the command). */
  readonly menu: boolean;
}

const row = (
  id: string,
  group: ShortcutGroup,
  label: string,
  defaultBinding: string,
  command: string | null,
  editor: string | null = null,
  menu = true,
): ShortcutRow => ({ id, group, label, defaultBinding, command, editor, menu });

const HEADINGS = [1, 2, 3, 4, 5, 6].map((level) =>
  row(
    `heading${level}`,
    'format',
    `menu.heading${level}`,
    `Mod+${level}`,
    `formatHeading${level}`,
    `heading-${level}`,
  ),
);

/** Table order is priority order. */
export const SHORTCUT_ROWS: readonly ShortcutRow[] = [
  row('new', 'file', 'menu.new', 'Mod+N', 'new'),
  row('open', 'file', 'menu.open', 'Mod+O', 'open'),
  row('openFolder', 'file', 'menu.openFolder', 'Mod+Shift+O', 'openFolder'),
  row('save', 'file', 'menu.save', 'Mod+S', 'save'),
  row('saveAs', 'file', 'menu.saveAs', 'Mod+Shift+S', 'saveAs'),
  row('compareWithDisk', 'file', 'menu.compareWithDisk', 'Mod+Shift+C', 'compareWithDisk'),
  row('close', 'file', 'menu.closeWindow', 'Mod+W', 'close'),
  row('settings', 'file', 'menu.settings', 'Mod+,', 'settings'),
  row('exportHtml', 'file', 'menu.exportHtml', 'Mod+Shift+H', 'exportHtml'),
  row('exportPdf', 'file', 'menu.exportPdf', 'Mod+Shift+P', 'exportPdf'),
  row('exportDocx', 'file', 'menu.exportDocx', 'Mod+Shift+D', 'exportDocx'),
  row('exportPng', 'file', 'menu.exportPng', 'Mod+Shift+G', 'exportPng'),
  row('print', 'file', 'menu.print', 'Mod+P', 'print'),
  row('find', 'edit', 'menu.find', 'Mod+F', 'find'),
  row('findReplace', 'edit', 'menu.findReplace', 'Mod+H', 'findReplace'),
  row('globalSearch', 'edit', 'menu.globalSearch', 'Mod+Shift+F', 'globalSearch'),
  row('toggleSource', 'edit', 'shortcut.toggleSource', 'Mod+/', 'toggleSourceMode', null, false),
  row('codeComment', 'edit', 'shortcut.toggleComment', 'Mod+;', null, null, false),
  row('sourceMode', 'view', 'menu.sourceMode', 'Mod+Shift+M', 'sourceMode'),
  row('mixedMode', 'view', 'menu.mixedMode', 'Mod+Shift+B', 'mixedMode'),
  row('editMode', 'view', 'menu.editMode', 'Mod+Shift+E', 'editMode'),
  row('browseMode', 'view', 'menu.browseMode', 'Mod+Shift+V', 'browseMode'),
  row('prevTab', 'view', 'shortcut.prevTab', 'Mod+Shift+[', 'prevTab', null, false),
  row('nextTab', 'view', 'shortcut.nextTab', 'Mod+Shift+]', 'nextTab', null, false),
  ...HEADINGS,
  row('paragraph', 'format', 'menu.paragraph', 'Mod+0', 'formatParagraph', 'paragraph'),
  row('bold', 'format', 'menu.bold', 'Mod+B', 'formatBold', 'bold'),
  row('italic', 'format', 'menu.italic', 'Mod+I', 'formatItalic', 'italic'),
  row('underline', 'format', 'menu.underline', 'Mod+U', 'formatUnderline', 'underline'),
  row('strike', 'format', 'menu.strike', 'Mod+Shift+X', 'formatStrike', 'strike'),
  row('code', 'format', 'menu.inlineCode', 'Mod+E', 'formatCode', 'code'),
  row('link', 'format', 'shortcut.link', 'Mod+K', 'formatLink', 'link'),
  row('quote', 'format', 'menu.quote', 'Mod+Shift+Q', 'formatQuote', 'quote'),
  row('bulletList', 'format', 'menu.bulletList', 'Mod+Shift+8', 'formatBulletList', 'bullet-list'),
  row(
    'orderedList',
    'format',
    'menu.orderedList',
    'Mod+Shift+9',
    'formatOrderedList',
    'ordered-list',
  ),
  row('taskList', 'format', 'menu.taskList', 'Mod+Shift+7', 'formatTaskList', 'task-list'),
  row('codeBlock', 'format', 'menu.codeBlock', 'Mod+Shift+K', 'formatCodeBlock', 'code-block'),
  row('table', 'format', 'menu.table', 'Mod+Shift+T', 'formatTable', 'table'),
  row('clear', 'format', 'menu.clearFormat', 'Mod+Shift+R', 'formatClear', 'clear'),
];

export const SHORTCUT_GROUPS: ReadonlyArray<{ group: ShortcutGroup; label: string }> = [
  { group: 'file', label: 'menu.file' },
  { group: 'edit', label: 'menu.edit' },
  { group: 'view', label: 'menu.view' },
  { group: 'format', label: 'menu.format' },
];

/** Combinations that editing itself keeps: no command may take them. */
export const RESERVED = new Set([
  'Mod+Z',
  'Mod+Shift+Z',
  'Mod+Y',
  'Mod+X',
  'Mod+C',
  'Mod+V',
  'Mod+A',
]);

const PUNCTUATION_NAMES: Readonly<Record<string, string>> = {
  ',': 'Comma',
  '.': 'Period',
  '/': 'Slash',
  ';': 'Semicolon',
  "'": 'Quote',
  '[': 'BracketLeft',
  ']': 'BracketRight',
  '-': 'Minus',
  '=': 'Equal',
  '\\': 'Backslash',
  '`': 'Backquote',
};

const isKey = (key: string) =>
  /^[A-Z0-9]$/.test(key) || /^F([1-9]|1[0-2])$/.test(key) || key in PUNCTUATION_NAMES;

/**
 * The canonical form ("Mod+Shift+Alt+K") of an accelerator text, "" for the empty text (no
 * shortcut), or null when the text is no accelerator.
 */
export function normalizeAccelerator(text: string): string | null {
  if (text === '') return '';
  const parts = text.split('+');
  // "Mod++" means the plus key, which is none of ours; a trailing empty part is invalid.
  if (parts.length < 2) return null;
  const key = parts[parts.length - 1].toUpperCase();
  if (!isKey(key)) return null;
  const modifiers = parts.slice(0, -1).map((part) => part.toLowerCase());
  if (new Set(modifiers).size !== modifiers.length) return null;
  if (!modifiers.every((part) => part === 'mod' || part === 'shift' || part === 'alt')) return null;
  if (!modifiers.includes('mod')) return null;
  return `Mod${modifiers.includes('shift') ? '+Shift' : ''}${modifiers.includes('alt') ? '+Alt' : ''}+${key}`;
}

/** "Ctrl/⌘ + Shift + M" for Mod+Shift+M. */
export function displayAccelerator(accelerator: string): string {
  return accelerator
    .split(/\+(?=.)/)
    .map((part) => (part === 'Mod' ? 'Ctrl/⌘' : part))
    .join(' + ');
}

/** The native menu's form ("CmdOrCtrl+Comma" for Mod+,); null for no shortcut. */
export function nativeAccelerator(accelerator: string): string | null {
  if (accelerator === '') return null;
  return accelerator
    .split(/\+(?=.)/)
    .map((part) => (part === 'Mod' ? 'CmdOrCtrl' : (PUNCTUATION_NAMES[part] ?? part)))
    .join('+');
}

export type Overrides = Readonly<Record<string, string>>;
/** Row id → canonical accelerator, "" when the row is unbound. */
export type Bindings = Readonly<Record<string, string>>;

export function resolveBindings(overrides: Overrides): Bindings {
  const taken = new Set<string>();
  const bindings: Record<string, string> = {};
  const free = (accelerator: string) =>
    accelerator !== '' && !taken.has(accelerator) && !RESERVED.has(accelerator);
  for (const shortcut of SHORTCUT_ROWS) {
    const override = overrides[shortcut.id];
    const chosen = normalizeAccelerator(typeof override === 'string' ? override : '');
    const wanted = chosen ? chosen : shortcut.defaultBinding;
    const binding = free(wanted)
      ? wanted
      : free(shortcut.defaultBinding)
        ? shortcut.defaultBinding
        : '';
    if (binding) taken.add(binding);
    bindings[shortcut.id] = binding;
  }
  return bindings;
}

const SHORTCUTS_KEY = 'zarvel.shortcuts.v1';
const ROW_IDS = new Set(SHORTCUT_ROWS.map((shortcut) => shortcut.id));

/** Stored overrides: known ids whose values normalise; broken JSON gives none. */
export function readOverrides(storage: PreferenceStorage | null): Overrides {
  const stored = readStoredValue(storage, SHORTCUTS_KEY);
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return {};
  const overrides: Record<string, string> = {};
  for (const [id, value] of Object.entries(stored as Record<string, unknown>)) {
    if (!ROW_IDS.has(id) || typeof value !== 'string') continue;
    const normalized = normalizeAccelerator(value);
    if (normalized !== null) overrides[id] = normalized;
  }
  return overrides;
}

export function writeOverrides(storage: PreferenceStorage | null, overrides: Overrides): void {
  if (Object.keys(overrides).length === 0) removeStored(storage, SHORTCUTS_KEY);
  else writeStored(storage, SHORTCUTS_KEY, JSON.stringify(overrides));
}

/** The overrides with one row set: its default removes the override. */
export function withOverride(overrides: Overrides, id: string, accelerator: string): Overrides {
  const next: Record<string, string> = { ...overrides };
  const shortcut = SHORTCUT_ROWS.find((candidate) => candidate.id === id);
  if (shortcut && accelerator === shortcut.defaultBinding) delete next[id];
  else next[id] = accelerator;
  return next;
}

/** Accelerator → command for the keyboard dispatch: rows the rich editor does not perform. */
export function commandMap(bindings: Bindings): Record<string, string> {
  const map: Record<string, string> = {};
  for (const shortcut of SHORTCUT_ROWS) {
    const binding = bindings[shortcut.id];
    if (binding && shortcut.command && !shortcut.editor) map[binding] = shortcut.command;
  }
  return map;
}

/** Accelerator → the rich editor's action name. */
export function editorActionMap(bindings: Bindings): Record<string, string> {
  const map: Record<string, string> = {};
  for (const shortcut of SHORTCUT_ROWS) {
    const binding = bindings[shortcut.id];
    if (binding && shortcut.editor) map[binding] = shortcut.editor;
  }
  return map;
}

/** Menu id → native accelerator or null, for every row with a menu item. */
export function menuAccelerators(bindings: Bindings): Record<string, string | null> {
  const map: Record<string, string | null> = {};
  for (const shortcut of SHORTCUT_ROWS) {
    if (shortcut.menu && shortcut.command)
      map[shortcut.command] = nativeAccelerator(bindings[shortcut.id] ?? '');
  }
  return map;
}

/** Every row's menu id mapped to null: the menu takes no key while the bindings are edited. */
export function silentMenuAccelerators(): Record<string, null> {
  const map: Record<string, null> = {};
  for (const shortcut of SHORTCUT_ROWS)
    if (shortcut.menu && shortcut.command) map[shortcut.command] = null;
  return map;
}

/** The default binding of a row in display form: the fixed hints of the toolbar. */
export function defaultHint(id: string): string {
  const shortcut = SHORTCUT_ROWS.find((candidate) => candidate.id === id);
  return shortcut ? displayAccelerator(shortcut.defaultBinding) : '';
}
