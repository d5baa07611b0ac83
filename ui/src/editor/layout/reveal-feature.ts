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
  keepHeight,
  lastDisplayedBlock,
} from './block-windowing';
import type { Node as PMNode } from 'prosemirror-model';
import { blocksStoodFor, isRun, unfoldRun } from '../../markdown/index';
import { SECTIONS_PARSED } from '../sections/sections-feature';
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

/** Frames during which a revealed far block is brought back to the top if the parts around it,
 *  unfolded and parsed as the window reaches them, have moved it. */
const SETTLE_FRAMES = 12;

function keepRevealed(view: EditorView): void {
  let left = SETTLE_FRAMES;
  let stopped = false;
  const stop = () => (stopped = true);
  const target = view.dom.ownerDocument;
  for (const type of ['wheel', 'keydown', 'mousedown', 'touchstart']) {
    target.addEventListener(type, stop, { once: true, capture: true });
  }
  const step = () => {
    if (stopped || left-- <= 0 || view.isDestroyed) return;
    // Parts put in place above move the caret's position with its block.
    const rect = caretRect(view, view.state.selection.head);
    const { top, bottom } = viewportOf(scrollingAncestor(view.dom));
    if (rect && (rect.top < top || rect.bottom > bottom)) scrollRectToTop(view.dom, rect);
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
}

/** Puts the blocks a run stands for in its place (the document's form changes, not its text). */
function unfoldAt(view: EditorView, index: number, node: PMNode): void {
  const parts = unfoldRun(node);
  if (!parts) return;
  keepHeight(node, parts);
  const start = topLevelBlockStart(view.state.doc, index);
  const tr = view.state.tr.replaceWith(start, start + node.nodeSize, parts);
  view.dispatch(tr.setMeta('addToHistory', false).setMeta(SECTIONS_PARSED, true));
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

  const revealBlock = (index: number): boolean => {
    const view = ctx.view();
    if (!view || index < 0 || index >= view.state.doc.childCount) return false;
    const start = topLevelBlockStart(view.state.doc, index);
    const sel = Selection.near(
      view.state.doc.resolve(start + (view.state.doc.child(index).isLeaf ? 0 : 1)),
    );
    // The editor brings the caret into view once the block is drawn (a far block is drawn by this
    // very step); then its line goes to the top.
    view.dispatch(view.state.tr.setSelection(sel).scrollIntoView());
    view.focus();
    const rect = caretRect(view, sel.head);
    if (rect) scrollRectToTop(view.dom, rect);
    return true;
  };

  return {
    name: 'reveal',
    mount: () => ctx.host.addEventListener('mousedown', onMouseDown),
    destroy: () => ctx.host.removeEventListener('mousedown', onMouseDown),
    handle: () => ({
      revealBlock: (index) => revealBlock(index),
      revealWholeDocumentBlock(index) {
        const view = ctx.view();
        if (!view || index < 0) return false;
        const doc = view.state.doc;
        let whole = 0;
        for (let k = 0; k < doc.childCount; k++) {
          const node = doc.child(k);
          const count = blocksStoodFor(node);
          if (index < whole + count) {
            if (count > 1 || isRun(node)) unfoldAt(view, k, node);
            const shown = revealBlock(k + (index - whole));
            if (shown) keepRevealed(view);
            return shown;
          }
          whole += count;
        }
        return false;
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
