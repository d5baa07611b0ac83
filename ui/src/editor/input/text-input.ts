import type { Transaction } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import { applyTypedMarkRule, isDelimiterCharacter } from '../input-rules/typed-mark-rules';
import { hasNonAscii, scheduleCaretCorrection } from './ime-caret';

/**
 * Inserts typed text as the user's own input: stored marks stay on for the
 * run, a typed delimiter may complete a mark rule in the same step, and
 * text an input method produced gets its caret checked afterwards.
 */
export function insertTypedText(
  view: EditorView,
  text: string,
  deflt: () => Transaction,
  isAlive: () => boolean,
): void {
  const tr = deflt().setMeta('inputType', 'insertText');
  // Marks switched on at the caret (Ctrl+B before typing) stay on for the
  // rest of the run typed there: the marks are not inclusive, so without
  // this only the first character would get them.
  const stored = view.state.storedMarks;
  if (stored) tr.setStoredMarks(stored);
  if (isDelimiterCharacter(text)) applyTypedMarkRule(view.state, tr);
  const at = view.state.selection.from;
  const size = view.state.doc.content.size;
  view.dispatch(tr);
  if (hasNonAscii(text)) scheduleCaretCorrection(view, at, size, text, isAlive);
}

/**
 * True when the browser's selection is the one the editor state holds. A
 * selection the framework has not read yet (a click just before the key)
 * leaves the insertion to the browser, which the framework then reads.
 */
export function domSelectionMatchesState(view: EditorView): boolean {
  const sel = view.dom.ownerDocument.getSelection();
  if (!sel || !sel.anchorNode || !sel.focusNode) return false;
  try {
    const anchor = view.posAtDOM(sel.anchorNode, sel.anchorOffset);
    const head = view.posAtDOM(sel.focusNode, sel.focusOffset);
    const { from, to } = view.state.selection;
    return Math.min(anchor, head) === from && Math.max(anchor, head) === to;
  } catch {
    return false;
  }
}
