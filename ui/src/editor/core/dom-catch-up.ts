import type { EditorView } from 'prosemirror-view';

/**
 * Makes the editor's state catch up with its page: a caret the user has just moved (or text just
 * typed) that the editor has not read yet is read now. Work dispatched from timers and frames calls
 * this first: any transaction puts the page's selection back where the state says, and one that comes
 * between a caret move and its `selectionchange` event would drop the move.
 */
export function catchUpWithPage(view: EditorView): void {
  // A composition in progress is read by the editor itself as it goes, and ends with it.
  if (view.composing) return;
  // The editor reads the page when its observer is flushed; the observer is not in its typed interface.
  const observer = (view as unknown as { domObserver?: { flush?: () => void } }).domObserver;
  if (typeof observer?.flush === 'function') observer.flush();
}
