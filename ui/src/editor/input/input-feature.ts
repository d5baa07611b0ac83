import { Plugin, Selection, type Transaction } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import type { EditorContext, FeatureFactory } from '../core/feature';
import { isUserInput } from './composition';
import { scheduleCaretCorrection } from './ime-caret';
import { ImeQuotes } from './ime-quotes';
import { domSelectionMatchesState, insertTypedText } from './text-input';

/**
 * Typing and input methods: typed text is inserted by the editor itself,
 * programmatic changes wait while a composition is open, and the caret is
 * corrected after input methods that leave it in the wrong place.
 */
export const inputFeature: FeatureFactory = (ctx) => {
  const composition = ctx.composition;
  const quotes = new ImeQuotes(ctx.alive);

  const handleTextInput = (view: EditorView, text: string, deflt: () => Transaction) => {
    if (composition.composing) return false;
    insertTypedText(view, text, deflt, ctx.alive);
    return true;
  };

  /**
   * Plain typed characters are inserted by the editor instead of by the
   * browser: the browser's own insertion into a large editable costs time
   * proportional to the whole document on every key.
   */
  const onBeforeInput = (view: EditorView, event: InputEvent): boolean => {
    if (event.inputType !== 'insertText' || event.isComposing || composition.composing)
      return false;
    const text = event.data;
    if (!text || !view.editable || !domSelectionMatchesState(view)) return false;
    const { from, to } = view.state.selection;
    const handled = handleTextInput(view, text, () => view.state.tr.insertText(text, from, to));
    if (handled) event.preventDefault();
    return handled;
  };

  const plugin = new Plugin({
    props: {
      handleKeyDown: (view, event) => quotes.keydown(view, event, composition.composing),
      handleDOMEvents: {
        beforeinput: (view, event) => onBeforeInput(view, event as InputEvent),
        compositionstart: (view) => {
          quotes.cancelPending();
          composition.start();
          composition.caretAtStart = view.state.selection.from;
          composition.sizeAtStart = view.state.doc.content.size;
          return false;
        },
        compositionend: (view, event) => {
          if (composition.end()) {
            // ProseMirror reads the final DOM change after this event; flush after it.
            setTimeout(() => flushDeferred(ctx), 0);
            scheduleCaretCorrection(
              view,
              composition.caretAtStart,
              composition.sizeAtStart,
              (event as CompositionEvent).data ?? '',
              ctx.alive,
            );
          }
          return false;
        },
      },
    },
  });

  return {
    name: 'input',
    plugins: () => [{ slot: 'input-method', plugin }],
    viewProps: () => ({
      handleTextInput: (view, _from, _to, text, deflt) => handleTextInput(view, text, deflt),
    }),
    // Changes that are not the user's own typing would tear up the text being composed.
    holdTransaction(tr) {
      if (!composition.composing || !tr.docChanged || isUserInput(tr)) return false;
      composition.defer(tr);
      return true;
    },
    destroy: () => quotes.destroy(),
  };
};

/**
 * Re-applies what was held back during a composition: each deferred
 * transaction's steps are replayed onto the current document, then a
 * whole-document replacement asked for meanwhile runs.
 */
function flushDeferred(ctx: EditorContext): void {
  const view = ctx.view();
  if (!view || ctx.composition.composing) return;
  const { transactions, replacement } = ctx.composition.takeDeferred();
  for (const deferred of transactions) {
    let doc = view.state.doc;
    for (const step of deferred.steps) {
      const result = step.apply(doc);
      if (result.doc) doc = result.doc;
    }
    if (doc.eq(view.state.doc)) continue;
    const head = view.state.selection.head;
    const tr = view.state.tr.replaceWith(0, view.state.doc.content.size, doc.content);
    tr.setSelection(Selection.near(tr.doc.resolve(Math.min(head, tr.doc.content.size))));
    ctx.dispatch(tr);
  }
  replacement?.();
}
