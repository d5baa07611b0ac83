import type { MarkType } from 'prosemirror-model';
import { TextSelection, type EditorState, type Transaction } from 'prosemirror-state';
import { marks } from '../core/schema-types';
import { beforeText } from './before-text';

interface Delimiter {
  text: string;
  mark: () => MarkType;
}

// Longer delimiters first, so `**x**` is strong and not emphasis around `*x*`.
const DELIMITERS: Delimiter[] = [
  { text: '**', mark: () => marks.strong },
  { text: '__', mark: () => marks.strong },
  { text: '~~', mark: () => marks.strike },
  { text: '`', mark: () => marks.code },
  { text: '*', mark: () => marks.em },
  { text: '_', mark: () => marks.em },
];

const DELIMITER_CHARS = /[*_~`]/;

/** Characters whose typing runs the mark rules in the same transaction. */
export function isDelimiterCharacter(text: string): boolean {
  return text.length === 1 && DELIMITER_CHARS.test(text);
}

/**
 * Turns `**x**`, `__x__`, `~~x~~`, `` `x` ``, `*x*` or `_x_` that ends at
 * the caret into marked text. Works on `tr` when given (the typing
 * transaction itself), else on a fresh transaction of `state`.
 */
export function applyTypedMarkRule(state: EditorState, tr?: Transaction): Transaction | null {
  const target = tr ?? state.tr;
  // Only the document and the selection are read, so the typing transaction
  // can stand in for the state it will produce.
  const current = tr ? ({ doc: tr.doc, selection: tr.selection } as EditorState) : state;
  const before = beforeText(current);
  if (!before) return null;
  const t = before.text;
  for (const d of DELIMITERS) {
    const n = d.text.length;
    if (!t.endsWith(d.text) || t.length < 2 * n + 1) continue;
    const closeAt = t.length - n;
    const ch = d.text[0];
    const openAt = t.lastIndexOf(d.text, closeAt - 1);
    if (openAt < 0 || openAt + n > closeAt - 1) continue;
    const content = t.slice(openAt + n, closeAt);
    if (content.includes(ch) || /^\s|\s$/.test(content) || content.includes('\n')) continue;
    const prev = openAt > 0 ? t[openAt - 1] : '';
    if (ch === '_' ? prev !== '' && !/\s/.test(prev) : prev === ch) continue;
    const mark = d.mark();
    const from = before.start + openAt;
    const to = before.start + closeAt;
    if (mark === marks.code && current.doc.rangeHasMark(from + n, to, marks.code)) continue;
    target.delete(to, to + n);
    target.delete(from, from + n);
    target.addMark(from, to - n, mark.create());
    target.setSelection(TextSelection.create(target.doc, to - n));
    target.setStoredMarks(current.doc.resolve(from).marks());
    return target;
  }
  return null;
}
