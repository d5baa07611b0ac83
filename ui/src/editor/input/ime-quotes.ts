import { TextSelection } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';

const ARROW_SWALLOW_MS = 80;
const SHIFT_MEMORY_MS = 2500;
const DUPLICATE_CHECKS_MS = [30, 60, 120, 240, 400];

/**
 * Some Windows input methods deliver the quote key as a "Process" key (or
 * as a bare ArrowLeft after inserting a pair themselves). The editor then
 * inserts the curly pair itself and removes a second pair the input method
 * may add on its own.
 */
export class ImeQuotes {
  private pending: ReturnType<typeof setTimeout> | null = null;
  private checks: ReturnType<typeof setTimeout>[] = [];
  private swallowArrowUntil = 0;
  private lastShift = -Infinity;

  constructor(private readonly isAlive: () => boolean) {}

  /** Handles a key-down; true when the key was taken. */
  keydown(view: EditorView, event: KeyboardEvent, composing: boolean): boolean {
    const now = Date.now();
    if (event.key === 'Shift') this.lastShift = now;
    if (event.key === 'Process' && event.code === 'Quote') {
      event.preventDefault();
      this.schedulePair(view, event.shiftKey);
      return true;
    }
    if (event.key === 'ArrowLeft' && event.code === '') {
      if (now < this.swallowArrowUntil) {
        event.preventDefault();
        return true;
      }
      if (event.keyCode === 37 && !composing) {
        event.preventDefault();
        this.schedulePair(view, event.shiftKey || now - this.lastShift < SHIFT_MEMORY_MS);
        return true;
      }
    }
    return false;
  }

  /** A composition started: a quote pair not yet inserted is dropped. */
  cancelPending(): void {
    if (this.pending) clearTimeout(this.pending);
    this.pending = null;
  }

  destroy(): void {
    this.cancelPending();
    this.checks.forEach(clearTimeout);
    this.checks = [];
  }

  private schedulePair(view: EditorView, double: boolean): void {
    this.cancelPending();
    this.swallowArrowUntil = Date.now() + ARROW_SWALLOW_MS;
    this.pending = setTimeout(() => {
      this.pending = null;
      if (!this.isAlive() || !view.editable) return;
      const [left, right] = double ? ['“', '”'] : ['‘', '’'];
      const { from, to } = view.state.selection;
      const tr = view.state.tr.insertText(left + right, from, to);
      tr.setSelection(TextSelection.create(tr.doc, from + 1));
      view.dispatch(tr.setMeta('inputType', 'insertText'));
      this.watchDuplicate(view, left, right);
    }, 0);
  }

  private watchDuplicate(view: EditorView, left: string, right: string): void {
    this.checks.forEach(clearTimeout);
    this.checks = DUPLICATE_CHECKS_MS.map((delay) =>
      setTimeout(() => {
        if (!this.isAlive()) return;
        const { doc, selection } = view.state;
        const at = selection.head;
        if (at < 2 || at + 2 > doc.content.size) return;
        if (doc.textBetween(at - 2, at + 2) !== left + left + right + right) return;
        const tr = view.state.tr.delete(at, at + 1).delete(at - 1, at);
        view.dispatch(tr.setMeta('inputType', 'deleteContent'));
        this.checks.forEach(clearTimeout);
        this.checks = [];
      }, delay),
    );
  }
}
