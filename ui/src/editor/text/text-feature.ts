import { AllSelection, Selection } from 'prosemirror-state';
import type { Node as PMNode } from 'prosemirror-model';
import { detectMarkdownStyle, markdownToDocument, renderMarkdown } from '../../markdown/index';
import type { FeatureFactory } from '../core/feature';
import { nodes } from '../core/schema-types';

/** The document as Markdown in and out, and the selection's text. */
export const textFeature: FeatureFactory = (ctx) => ({
  name: 'text',
  handle: () => ({
    getMarkdownText(styleSource) {
      const view = ctx.view();
      return view ? renderMarkdown(view.state.doc, detectMarkdownStyle(styleSource)) : '';
    },
    setText(body) {
      if (!ctx.view()) return false;
      let doc: PMNode;
      try {
        doc = markdownToDocument(body);
      } catch {
        return false;
      }
      // A whole-document replacement: caret at the start, not an undo step.
      const replace = () => {
        const view = ctx.view();
        if (!view) return;
        const tr = view.state.tr.replaceWith(0, view.state.doc.content.size, doc.content);
        tr.setSelection(Selection.atStart(tr.doc));
        tr.setMeta('addToHistory', false);
        ctx.dispatch(tr);
      };
      if (ctx.composition.composing) ctx.composition.deferReplacement(replace);
      else replace();
      return true;
    },
    focus: () => ctx.view()?.focus(),
    getDocument: () => ctx.view()?.state.doc ?? null,
    selectAll() {
      const view = ctx.view();
      if (!view) return;
      view.focus();
      view.dispatch(view.state.tr.setSelection(new AllSelection(view.state.doc)));
    },
    /** Text of the selection with blocks joined by line feeds. */
    selectedText() {
      const view = ctx.view();
      if (!view) return '';
      const { from, to } = view.state.selection;
      return view.state.doc.textBetween(from, to, '\n', (leaf) =>
        leaf.type === nodes.hardBreak ? '\n' : '',
      );
    },
  }),
});
