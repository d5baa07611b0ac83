import { DOMSerializer, type Node as PMNode } from 'prosemirror-model';
import { Plugin, PluginKey, type EditorState } from 'prosemirror-state';
import {
  Decoration,
  DecorationSet,
  type EditorView,
  type NodeView,
  type ViewMutationRecord,
} from 'prosemirror-view';
import { blockElements } from './caret-anchor';
import { scrollingAncestor } from './block-geometry';
import type { NodeViewTable } from '../views/node-view-registry';
import { blockIndexAt, blockStarts } from '../core/block-starts';

/**
 * Large documents keep only the top-level blocks near the viewport (and the
 * ones holding the selection) in the DOM; the others are empty placeholders
 * of their last known height. The browser's own work on every key press
 * (layout, the text it reads out of the editable for input methods) grows
 * with the size of the editable, so this keeps typing fast at any length.
 */
export const WINDOWING_MIN_BLOCKS = 400;
/** Documents of at least this size (in positions, about characters) are windowed too. */
export const WINDOWING_MIN_SIZE = 200_000;

/** Extra distance around the viewport that is kept rendered. */
const MARGIN_PX = 1500;
const INITIAL_BLOCKS = 80;

export interface BlockWindow {
  from: number;
  to: number;
  /** A block that must stay rendered (an anchor being revealed). */
  pinned: number | null;
}

export const blockWindowKey = new PluginKey<BlockWindow>('blockWindow');

const MOUNTED = { mounted: true };

function decorations(state: EditorState): DecorationSet {
  const win = blockWindowKey.getState(state);
  const doc = state.doc;
  if (!win || doc.childCount === 0) return DecorationSet.empty;
  const wanted = new Set<number>();
  const last = doc.childCount - 1;
  for (let i = Math.max(0, win.from); i <= Math.min(last, win.to); i++) wanted.add(i);
  const { selection } = state;
  for (const pos of [selection.anchor, selection.head]) {
    wanted.add(Math.min(last, doc.resolve(pos).index(0)));
  }
  if (win.pinned !== null && win.pinned <= last) wanted.add(win.pinned);
  const sorted = [...wanted].sort((a, b) => a - b);
  const out: Decoration[] = [];
  let index = 0;
  let pos = 0;
  for (const i of sorted) {
    for (; index < i; index++) pos += doc.child(index).nodeSize;
    const node = doc.child(i);
    out.push(Decoration.node(pos, pos + node.nodeSize, {}, MOUNTED));
  }
  return DecorationSet.create(doc, out);
}

/** Keeps the rendered window in step with scrolling. */
export function blockWindowing(): Plugin<BlockWindow> {
  return new Plugin<BlockWindow>({
    key: blockWindowKey,
    state: {
      init: () => ({ from: 0, to: INITIAL_BLOCKS, pinned: null }),
      apply(tr, value) {
        const next = tr.getMeta(blockWindowKey) as Partial<BlockWindow> | undefined;
        return next ? { ...value, ...next } : value;
      },
    },
    props: { decorations },
    view(view) {
      let frame = 0;
      const scroller = () => scrollingAncestor(view.dom) ?? window;
      let target: HTMLElement | Window = scroller();
      const update = () => {
        frame = 0;
        // Finding the scroller reads layout: once a frame, not on every transaction.
        const now = scroller();
        if (now !== target) {
          target.removeEventListener('scroll', schedule);
          target = now;
          target.addEventListener('scroll', schedule, { passive: true });
        }
        const range = windowAround(view);
        const current = blockWindowKey.getState(view.state);
        if (!range || !current) return;
        if (range.from !== current.from || range.to !== current.to) {
          view.dispatch(
            view.state.tr.setMeta(blockWindowKey, range).setMeta('addToHistory', false),
          );
        }
      };
      const schedule = () => {
        if (!frame) frame = requestAnimationFrame(update);
      };
      target.addEventListener('scroll', schedule, { passive: true });
      window.addEventListener('resize', schedule);
      schedule();
      return {
        update(_view, prev) {
          if (prev.doc !== view.state.doc) schedule();
        },
        destroy() {
          if (frame) cancelAnimationFrame(frame);
          target.removeEventListener('scroll', schedule);
          window.removeEventListener('resize', schedule);
        },
      };
    },
  });
}

/** Indices of the blocks within the viewport plus the margin. */
function windowAround(view: EditorView): { from: number; to: number } | null {
  // Every child is a block once the document is windowed; scanning them all
  // on every frame would cost as much as the DOM it saves.
  const children = view.dom.children;
  const blocks: ArrayLike<Element> =
    children.length === view.state.doc.childCount ? children : blockElements(view.dom);
  if (blocks.length === 0) return null;
  const container = scrollingAncestor(view.dom);
  const box = container
    ? container.getBoundingClientRect()
    : { top: 0, bottom: window.innerHeight };
  const top = box.top - MARGIN_PX;
  const bottom = box.bottom + MARGIN_PX;
  const rect = (i: number) => blocks[i].getBoundingClientRect();
  let lo = 0;
  let hi = blocks.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (rect(mid).bottom < top) lo = mid + 1;
    else hi = mid;
  }
  const from = lo;
  hi = blocks.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (rect(mid).top <= bottom) lo = mid;
    else hi = mid - 1;
  }
  return { from, to: Math.max(from, lo) };
}

// Heights measured while a block was rendered, for its placeholder later.
const knownHeights = new WeakMap<PMNode, number>();

function estimatedHeight(node: PMNode): number {
  const known = knownHeights.get(node);
  if (known !== undefined) return known;
  const text = node.textContent.length;
  const lines = node.type.spec.code ? lineCount(node.textContent) : Math.ceil(text / 90);
  return 24 * Math.max(1, lines + (node.type.name === 'table' ? node.childCount : 0)) + 16;
}

function lineCount(text: string): number {
  let lines = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) lines++;
  return lines;
}

const isMounted = (decorations: readonly Decoration[]) =>
  decorations.some((d) => (d.spec as { mounted?: boolean }).mounted === true);

/** A plain rendering of a node from its schema spec, as ProseMirror would make it. */
function plainView(node: PMNode): NodeView {
  const spec = DOMSerializer.renderSpec(document, node.type.spec.toDOM!(node));
  let current = node;
  return {
    dom: spec.dom,
    contentDOM: spec.contentDOM ?? undefined,
    update(next) {
      if (!next.sameMarkup(current) || (next.isLeaf && !next.eq(current))) return false;
      current = next;
      return true;
    },
  };
}

function placeholderView(node: PMNode): NodeView {
  const dom = document.createElement('div');
  dom.className = 'md-block-placeholder';
  dom.contentEditable = 'false';
  dom.style.height = `${estimatedHeight(node)}px`;
  let current = node;
  return {
    dom,
    update(next, decorations) {
      if (isMounted(decorations) || next.type !== current.type) return false;
      current = next;
      dom.style.height = `${estimatedHeight(next)}px`;
      return true;
    },
    ignoreMutation: () => true,
    stopEvent: () => false,
  };
}

/**
 * Node views for a windowed document: top-level blocks of `blockTypes`
 * outside the window are placeholders; the rest use the registered view or
 * the plain rendering.
 */
export function windowedNodeViews(
  factories: NodeViewTable,
  blockTypes: readonly string[],
): NodeViewTable {
  const out: NodeViewTable = {};
  for (const name of blockTypes) {
    const inner = factories[name];
    out[name] = (node, view, getPos, decorations) => {
      const pos = getPos();
      // Resolving the position would walk the blocks before it, for every view made.
      const topLevel = pos !== undefined && isTopLevelBlock(view.state.doc, pos, node);
      if (topLevel && !isMounted(decorations)) return placeholderView(node);
      const real = inner ? inner(node, view, getPos, decorations) : plainView(node);
      if (!topLevel) return real;
      return mountedView(node, real);
    };
  }
  for (const [name, factory] of Object.entries(factories)) {
    if (!(name in out)) out[name] = factory;
  }
  return out;
}

function isTopLevelBlock(doc: PMNode, pos: number, node: PMNode): boolean {
  if (doc.childCount === 0) return false;
  const index = blockIndexAt(doc, pos);
  return blockStarts(doc)[index] === pos && doc.child(index) === node;
}

/** A rendered top-level block that turns back into a placeholder when it leaves the window. */
function mountedView(node: PMNode, real: NodeView): NodeView {
  let current = node;
  const view: NodeView = {
    dom: real.dom,
    contentDOM: real.contentDOM,
    update(next, decorations, inner) {
      if (!isMounted(decorations)) return false;
      const ok = real.update ? real.update(next, decorations, inner) : next.sameMarkup(current);
      if (ok) current = next;
      return ok;
    },
    destroy() {
      const el = real.dom as HTMLElement;
      const h = el.isConnected ? el.getBoundingClientRect().height : 0;
      if (h) {
        const style = getComputedStyle(el);
        const margin = Math.max(
          parseFloat(style.marginTop) || 0,
          parseFloat(style.marginBottom) || 0,
        );
        knownHeights.set(current, h + margin);
      }
      real.destroy?.();
    },
  };
  if (real.selectNode) view.selectNode = () => real.selectNode!();
  if (real.deselectNode) view.deselectNode = () => real.deselectNode!();
  if (real.stopEvent) view.stopEvent = (e) => real.stopEvent!(e);
  if (real.ignoreMutation) view.ignoreMutation = (m: ViewMutationRecord) => real.ignoreMutation!(m);
  if (real.setSelection) view.setSelection = (a, h, r) => real.setSelection!(a, h, r);
  return view;
}

/** Makes block `index` part of the rendered window (for scrolling to it). */
export function pinBlock(view: EditorView, index: number | null): void {
  if (!blockWindowKey.getState(view.state)) return;
  view.dispatch(
    view.state.tr.setMeta(blockWindowKey, { pinned: index }).setMeta('addToHistory', false),
  );
}
