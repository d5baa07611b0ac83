import { Selection, TextSelection } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import type { EditorContext, FeatureFactory } from '../core/feature';
import { nodes } from '../core/schema-types';
import { selectedTopLevelBlocks, topLevelBlockStart } from '../core/top-level-blocks';
import {
  scrollingAncestor,
  scrollRectIntoView,
  scrollRectToTop,
  viewportOf,
  visibleBlockRange,
} from './block-geometry';
import {
  blocksWithin,
  blockWindowKey,
  displayedBlockElement,
  lastDisplayedBlock,
} from './block-windowing';
import { blockElements } from './caret-anchor';
import { revealPosition } from './reveal-position';

function caretRect(view: EditorView, pos: number): { top: number; bottom: number } | null {
  try {
    const c = view.coordsAtPos(pos);
    return { top: c.top, bottom: c.bottom };
  } catch {
    return null;
  }
}

/** The last block element that takes up room. */
function lastShownBlock(root: HTMLElement): HTMLElement | undefined {
  const blocks = blockElements(root);
  for (let i = blocks.length - 1; i >= 0; i--) {
    const r = blocks[i].getBoundingClientRect();
    if (r.width > 0 || r.height > 0) return blocks[i];
  }
  return undefined;
}

/** Puts the caret into an empty paragraph at the end, appending one when needed. */
function appendParagraphAtEnd(ctx: EditorContext): boolean {
  const view = ctx.view();
  if (!view || ctx.mode() !== 'edit') return false;
  const doc = view.state.doc;
  const last = doc.lastChild;
  if (last && last.type === nodes.paragraph) {
    if (last.content.size > 0) return false;
    view.dispatch(view.state.tr.setSelection(TextSelection.create(doc, doc.content.size - 1)));
    view.focus();
    return true;
  }
  const tr = view.state.tr.insert(doc.content.size, nodes.paragraph.create());
  tr.setSelection(TextSelection.create(tr.doc, tr.doc.content.size - 1));
  view.dispatch(tr.scrollIntoView());
  view.focus();
  return true;
}

/**
 * Top-level blocks seen from outside: revealing one, which are visible or
 * selected, their elements, and a click under the text that continues it.
 */
export const revealFeature: FeatureFactory = (ctx) => {
  // Clicking under the last block continues the document there.
  const onMouseDown = (event: MouseEvent) => {
    const view = ctx.view();
    if (event.button !== 0 || ctx.mode() !== 'edit' || !view) return;
    const last = lastDisplayedBlock(view) ?? lastShownBlock(view.dom);
    if (!last || event.clientY <= last.getBoundingClientRect().bottom) return;
    if (appendParagraphAtEnd(ctx)) event.preventDefault();
  };

  return {
    name: 'reveal',
    mount: () => ctx.host.addEventListener('mousedown', onMouseDown),
    destroy: () => ctx.host.removeEventListener('mousedown', onMouseDown),
    handle: () => ({
      revealBlock(index) {
        const view = ctx.view();
        if (!view || index < 0 || index >= view.state.doc.childCount) return false;
        const start = topLevelBlockStart(view.state.doc, index);
        const sel = Selection.near(
          view.state.doc.resolve(start + (view.state.doc.child(index).isLeaf ? 0 : 1)),
        );
        view.dispatch(view.state.tr.setSelection(sel));
        view.focus();
        const rect = caretRect(view, sel.head);
        if (rect) scrollRectToTop(view.dom, rect);
        return true;
      },
      revealBlockLine(index, lineInBlock, columnInBlock, lineText, options = {}) {
        const view = ctx.view();
        if (!view) return false;
        const pos = revealPosition(view.state.doc, index, lineInBlock, columnInBlock, lineText);
        if (pos === null) return false;
        const sel = Selection.near(view.state.doc.resolve(pos));
        view.dispatch(view.state.tr.setSelection(sel));
        if (options.focus !== false) view.focus();
        const rect = caretRect(view, sel.head);
        if (rect) scrollRectIntoView(view.dom, rect);
        return true;
      },
      appendParagraphAtEnd: () => appendParagraphAtEnd(ctx),
      visibleBlocks: () => {
        const view = ctx.view();
        if (!view) return null;
        if (!blockWindowKey.getState(view.state)) return visibleBlockRange(view.dom);
        const { top, bottom } = viewportOf(scrollingAncestor(view.dom));
        const range = blocksWithin(view, top, bottom);
        return range ? { first: range.from, last: range.to } : null;
      },
      selectionBlocks: () => {
        const view = ctx.view();
        return view ? selectedTopLevelBlocks(view.state) : null;
      },
      blockElement: (index) => {
        const view = ctx.view();
        if (!view) return null;
        if (blockWindowKey.getState(view.state)) return displayedBlockElement(view, index);
        return blockElements(view.dom)[index] ?? null;
      },
    }),
  };
};
