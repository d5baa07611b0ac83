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

/** Canonical accelerator → command id. */
export const DEFAULT_SHORTCUTS: Readonly<Record<string, string>> = {
  'Mod+N': 'new',
  'Mod+O': 'open',
  'Mod+Shift+O': 'openFolder',
  'Mod+Shift+F': 'globalSearch',
  'Mod+S': 'save',
  'Mod+Shift+S': 'saveAs',
  'Mod+W': 'close',
  'Mod+Shift+M': 'sourceMode',
  'Mod+Shift+B': 'mixedMode',
  'Mod+Shift+E': 'editMode',
  'Mod+Shift+V': 'browseMode',
  'Mod+/': 'toggleSourceMode',
};

/** The accelerator texts shown in tooltips. */
export const ACCELERATOR_TEXT = {
  open: 'Ctrl/⌘ + O',
  new: 'Ctrl/⌘ + N',
  save: 'Ctrl/⌘ + S',
  undo: 'Ctrl/⌘ + Z',
  redo: 'Ctrl/⌘ + Shift + Z',
  source: 'Ctrl/⌘ + Shift + M',
  mixed: 'Ctrl/⌘ + Shift + B',
  edit: 'Ctrl/⌘ + Shift + E',
  browse: 'Ctrl/⌘ + Shift + V',
} as const;
