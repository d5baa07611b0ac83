// The native menu's labels: every menu id and the message key of its label. The host builds the
// menu's shape; the page names its items in the current language.
import type { Translate } from './translate';

const RENAMED: Readonly<Record<string, string>> = {
  close: 'menu.closeWindow',
  formatHeading1: 'menu.heading1',
  formatHeading2: 'menu.heading2',
  formatHeading3: 'menu.heading3',
  formatHeading4: 'menu.heading4',
  formatHeading5: 'menu.heading5',
  formatHeading6: 'menu.heading6',
  formatParagraph: 'menu.paragraph',
  formatBold: 'menu.bold',
  formatItalic: 'menu.italic',
  formatUnderline: 'menu.underline',
  formatStrike: 'menu.strike',
  formatCode: 'menu.inlineCode',
  formatLink: 'menu.link',
  formatQuote: 'menu.quote',
  formatBulletList: 'menu.bulletList',
  formatOrderedList: 'menu.orderedList',
  formatTaskList: 'menu.taskList',
  formatCodeBlock: 'menu.codeBlock',
  formatTable: 'menu.table',
  formatRule: 'menu.rule',
  formatClear: 'menu.clearFormat',
  formatImage: 'menu.imageGroup',
  formatModel: 'menu.modelGroup',
};

const SAME_NAME = (
  'file edit format view language help helpUsage helpAbout new open openFolder recent recentEmpty ' +
  'save saveAs compareWithDisk settings openWith export exportHtml exportPdf exportDocx exportPng ' +
  'print undo redo cut copy paste selectAll find findReplace globalSearch sourceMode mixedMode ' +
  'browseMode editMode langAuto langZh langEn themeSystem themeParchment themeDark themeMint ' +
  'imageToAbsolute imageToRelative imageToInline modelToAbsolute modelToRelative modelToInline'
).split(' ');

/** Menu id → message key, 74 entries. */
export const MENU_LABEL_KEYS: Readonly<Record<string, string>> = {
  ...Object.fromEntries(SAME_NAME.map((id) => [id, `menu.${id}`])),
  ...RENAMED,
};

export function menuLabels(t: Translate): Record<string, string> {
  const labels: Record<string, string> = {};
  for (const [id, key] of Object.entries(MENU_LABEL_KEYS)) labels[id] = t(key);
  return labels;
}
