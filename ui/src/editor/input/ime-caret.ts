import { TextSelection } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';

const CORRECTION_DELAYS = [0, 30];

/**
 * After an input method commits, some engines leave the DOM caret before
 * the committed text. Puts it right after the text when it is elsewhere.
 */
export function scheduleCaretCorrection(
  view: EditorView,
  at: number,
  sizeBefore: number,
  data: string,
  isAlive: () => boolean,
): void {
  for (const delay of CORRECTION_DELAYS) {
    setTimeout(() => {
      if (!isAlive()) return;
      const { doc, selection } = view.state;
      const grown = doc.content.size - sizeBefore;
      let target: number | null = null;
      if (
        data &&
        at + data.length <= doc.content.size &&
        doc.textBetween(at, at + data.length) === data
      ) {
        // Text typed since the commit has moved the caret on where it belongs;
        // putting it back after the committed text would split what was typed.
        if (grown > data.length) return;
        target = at + data.length;
      } else if (grown > 0) {
        target = Math.min(doc.content.size, at + grown);
      }
      if (target === null || !selection.empty || selection.head === target) return;
      const $target = doc.resolve(target);
      if (!$target.parent.inlineContent) return;
      view.dispatch(view.state.tr.setSelection(TextSelection.create(doc, target)));
    }, delay);
  }
}

/** True for text that an input method typically produces (anything outside printable ASCII). */
export function hasNonAscii(text: string): boolean {
  return /[^\x20-\x7e]/.test(text);
}
