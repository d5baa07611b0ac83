import {
  commandMap,
  defaultHint,
  displayAccelerator,
  resolveBindings,
} from '../settings/shortcuts';

// Command ids the shell answers, and the keyboard shortcuts it claims for them. Format shortcuts
// (Mod+B and the like) stay with the rich editor's own keymap.

/** Format command id → the rich editor's format action ("link" is the link toggle). */
export const FORMAT_COMMANDS: Readonly<Record<string, string>> = {
  formatLink: 'link',
  formatHeading1: 'heading-1',
  formatHeading2: 'heading-2',
  formatHeading3: 'heading-3',
  formatHeading4: 'heading-4',
  formatHeading5: 'heading-5',
  formatHeading6: 'heading-6',
  formatParagraph: 'paragraph',
  formatBold: 'bold',
  formatItalic: 'italic',
  formatUnderline: 'underline',
  formatStrike: 'strike',
  formatCode: 'code',
  formatQuote: 'quote',
  formatBulletList: 'bullet-list',
  formatOrderedList: 'ordered-list',
  formatTaskList: 'task-list',
  formatCodeBlock: 'code-block',
  formatTable: 'table',
  formatRule: 'rule',
  formatClear: 'clear',
};

/** Canonical accelerator → command id: the default bindings, until the preferences send theirs. */
export const DEFAULT_SHORTCUTS: Readonly<Record<string, string>> = commandMap(resolveBindings({}));

/** The accelerator texts shown in tooltips: the default bindings, which overrides do not change. */
export const ACCELERATOR_TEXT = {
  open: defaultHint('open'),
  new: defaultHint('new'),
  save: defaultHint('save'),
  undo: displayAccelerator('Mod+Z'),
  redo: displayAccelerator('Mod+Shift+Z'),
  source: defaultHint('sourceMode'),
  mixed: defaultHint('mixedMode'),
  edit: defaultHint('editMode'),
  browse: defaultHint('browseMode'),
} as const;
