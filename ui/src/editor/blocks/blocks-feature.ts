import { Plugin } from 'prosemirror-state';
import type { FeatureFactory } from '../core/feature';
import type { EditorNodeView, NodeViewFactories } from '../views/node-view-registry';
import './blocks.css';
import { codeBlockView } from './code-block-view';
import { hasCustomHighlights } from '../../render/previews/index';
import { codeHighlightFallback } from './code-highlight-fallback';
import { blockDragHandle } from './drag-handle';
import { imageLayout } from './image-layout';
import { inlineDelimiters } from './inline-delimiters';
import { detailsView, listItemView, quoteCalloutView } from './container-views';
import { blockEnv } from './env';
import { mathView } from './math-view';
import { imageView, rawView } from './raw-views';
import type { SelectionAwareView } from './selection-aware';
import { cellView, tableView } from './table-view';

/**
 * Rendered blocks: code, formulas, raw source and HTML, tables, task items,
 * callouts, details and images, each shown and edited through its node view.
 */
export const blocksFeature: FeatureFactory = (ctx) => {
  const env = blockEnv(ctx);
  const aware = new Set<SelectionAwareView>();
  const track = <T extends EditorNodeView>(v: T & Partial<SelectionAwareView>): T => {
    if (!v.selectionAt) return v;
    const tracked = v as T & SelectionAwareView;
    aware.add(tracked);
    const destroy = tracked.destroy?.bind(tracked);
    tracked.destroy = () => {
      aware.delete(tracked);
      destroy?.();
    };
    return tracked;
  };

  const factories: NodeViewFactories = {
    codeBlock: (node, view, getPos, c) =>
      track(codeBlockView(env, node, view, getPos, () => c.codeCommentKey())),
    mathBlock: (node, view, getPos) => mathView(env, node, view, getPos),
    mathInline: (node, view, getPos) => mathView(env, node, view, getPos),
    rawBlock: (node, view, getPos) => rawView(env, node, view, getPos),
    rawInline: (node, view, getPos) => rawView(env, node, view, getPos),
    image: (node, view, getPos) => imageView(env, node, view, getPos),
    table: (node, view, getPos) => track(tableView(env, node, view, getPos)),
    tableCell: (node) => cellView(node),
    tableHeader: (node) => cellView(node),
    listItem: (node, view, getPos) => listItemView(env, node, view, getPos),
    detailsBlock: (node) => detailsView(node),
  };
  const callout = (node: Parameters<NonNullable<NodeViewFactories['callout']>>[0]) =>
    node.attrs.syntax === 'quote';

  return {
    name: 'blocks',
    nodeViews: () => ({
      ...factories,
      callout: (node) => (callout(node) ? quoteCalloutView(env, node) : genericCallout(node)),
    }),
    plugins: () => [
      { slot: 'block-drag', plugin: blockDragHandle(ctx) },
      { slot: 'image-layout', plugin: imageLayout() },
      { slot: 'inline-delimiters', plugin: inlineDelimiters(() => ctx.mode() === 'edit') },
      ...(hasCustomHighlights()
        ? []
        : [{ slot: 'code-highlight' as const, plugin: codeHighlightFallback(ctx.composition) }]),
      {
        slot: 'previews',
        plugin: new Plugin({
          view: () => ({
            update: (view) => {
              const anchor = view.state.selection.anchor;
              for (const v of [...aware]) v.selectionAt(anchor);
            },
          }),
        }),
      },
    ],
  };
};

/** Fence callouts keep the plain form: a div with the kind's classes. */
function genericCallout(node: Parameters<NonNullable<NodeViewFactories['callout']>>[0]) {
  const name = node.attrs.name || 'info';
  const dom = document.createElement('div');
  dom.className = `md-callout md-callout-${name}`;
  dom.dataset.name = name;
  return {
    dom,
    contentDOM: dom,
    update: (next: typeof node) =>
      next.type === node.type &&
      next.attrs.syntax !== 'quote' &&
      (next.attrs.name || 'info') === name,
  };
}
