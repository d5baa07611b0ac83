import { DOMSerializer, type Node as PMNode } from 'prosemirror-model';
import { Plugin, PluginKey, type EditorState, type Transaction } from 'prosemirror-state';
import {
  Decoration,
  DecorationSet,
  type EditorView,
  type NodeView,
  type ViewMutationRecord,
} from 'prosemirror-view';
import { scrollingAncestor } from './block-geometry';
import { catchUpWithPage } from '../core/dom-catch-up';
import type { NodeViewTable } from '../views/node-view-registry';
import { blockIndexAt, blockStarts } from '../core/block-starts';
import { blockSums, isRun, renewedBlockSums, runParts } from '../../markdown/index';

/**
 * Large documents keep only the top-level blocks near the viewport (and the
 * ones holding the selection) in the DOM; the others are placeholders. The
 * browser lays out every displayed child of the editable on each key press,
 * so of each run of placeholders only the first is displayed, as a spacer
 * with the summed height of the run, and the rest are not displayed at all:
 * a key press then costs the same at any length.
 */
export const WINDOWING_MIN_BLOCKS = 400;
/** Documents of at least this size (in positions, about characters) are windowed too. */
export const WINDOWING_MIN_SIZE = 200_000;

/** Extra distance around the viewport that is kept rendered. */
const MARGIN_PX = 1500;
/** The most blocks drawn in the margin on either side of the viewport. */
const MARGIN_BLOCKS = 40;
/** How long the margin waits after the viewport was drawn at once. */
const MARGIN_DELAY_MS = 100;
/** The most blocks rendered before the first frame, when the viewport is not known yet. */
const INITIAL_BLOCKS = 80;
/** What is rendered below the first screen before the first frame. Laying out more than is seen
 *  costs the first paint dearly in WebKit (a source placeholder of a few screens takes longer than
 *  all the blocks above it); the first frame fills the margin in. */
const INITIAL_MARGIN_PX = 400;

export interface BlockWindow {
  from: number;
  to: number;
  /** A block that must stay rendered (an anchor being revealed). */
  pinned: number | null;
}

export const blockWindowKey = new PluginKey<BlockWindow>('blockWindow');

const MOUNTED = { mounted: true };

/** A stretch of top-level blocks `from`…`to` (inclusive): one rendered block, or a run of
 *  placeholders shown as one spacer (the element of `from`). */
interface Segment {
  from: number;
  to: number;
  mounted: boolean;
}

/** How a windowed document is laid out: its segments in order, and the heights the spacers use
 *  (`offsets[i]` = summed height of blocks 0 … i − 1). */
interface WindowLayout {
  segments: Segment[];
  offsets: Float64Array;
  /** The height of each spacer, in the order of the runs. */
  spacers: number[];
}

const layouts = new WeakMap<EditorState, { set: DecorationSet; layout: WindowLayout }>();
// The state each state was made from, and the transaction between them. A link is dropped once
// used: kept, every state would hold the one before it, and so every state since the document
// opened; the collector would also need a round per link to find them.
const previousStateOf = new WeakMap<EditorState, { state: EditorState; tr: Transaction }>();

function decorations(state: EditorState): DecorationSet {
  return windowed(state)?.set ?? DecorationSet.empty;
}

function windowed(state: EditorState): { set: DecorationSet; layout: WindowLayout } | null {
  const cached = layouts.get(state);
  if (cached) return cached;
  const win = blockWindowKey.getState(state);
  const doc = state.doc;
  if (!win || doc.childCount === 0) return null;
  const wanted = new Set<number>();
  const last = doc.childCount - 1;
  // A run stands for many screens of source: drawing it would cost more than unfolding it, which
  // the window's coming does at once; until then it is a spacer.
  for (let i = Math.max(0, win.from); i <= Math.min(last, win.to); i++)
    if (!isRun(doc.child(i))) wanted.add(i);
  const { selection } = state;
  for (const pos of [selection.anchor, selection.head]) {
    wanted.add(Math.min(last, doc.resolve(pos).index(0)));
  }
  if (win.pinned !== null && win.pinned <= last) wanted.add(win.pinned);
  const sorted = [...wanted].sort((a, b) => a - b);
  const offsets = blockOffsets(doc);
  const segments: Segment[] = [];
  const spacers: number[] = [];
  let next = 0;
  for (const i of sorted) {
    if (i > next) {
      segments.push({ from: next, to: i - 1, mounted: false });
      spacers.push(offsets[i] - offsets[next]);
    }
    segments.push({ from: i, to: i, mounted: true });
    next = i + 1;
  }
  if (next <= last) {
    segments.push({ from: next, to: last, mounted: false });
    spacers.push(offsets[last + 1] - offsets[next]);
  }
  const layout = { segments, offsets, spacers };
  // A key press inside the rendered window leaves every segment as it was: the decorations of
  // the state before are mapped, which costs nothing like building them for every block again.
  const before = previousStateOf.get(state);
  previousStateOf.delete(state);
  const earlier = before && layouts.get(before.state);
  const set =
    before &&
    earlier &&
    sameLayout(earlier.layout, layout) &&
    changedOnlyRendered(before.state.doc, doc, layout)
      ? earlier.set.map(before.tr.mapping, doc)
      : buildDecorations(doc, segments, spacers);
  const result = { set, layout };
  layouts.set(state, result);
  return result;
}

/** Whether every top-level block that differs between `before` and `doc` is a rendered one: a
 *  spacer's block replaced would lose its decoration in the mapping, and its run its height. */
function changedOnlyRendered(before: PMNode, doc: PMNode, layout: WindowLayout): boolean {
  if (before === doc) return true;
  if (before.childCount !== doc.childCount) return false;
  const n = doc.childCount;
  let first = 0;
  while (first < n && before.child(first) === doc.child(first)) first++;
  if (first === n) return true;
  let last = n - 1;
  while (last > first && before.child(last) === doc.child(last)) last--;
  return (
    layout.segments.some((s) => s.mounted && s.from <= first && last <= s.to) ||
    // Several rendered blocks next to each other.
    layout.segments.every((s) => s.mounted || s.to < first || s.from > last)
  );
}

function sameLayout(a: WindowLayout, b: WindowLayout): boolean {
  if (a.segments.length !== b.segments.length) return false;
  for (let k = 0; k < a.segments.length; k++) {
    const x = a.segments[k];
    const y = b.segments[k];
    if (x.from !== y.from || x.to !== y.to || x.mounted !== y.mounted) return false;
  }
  return a.spacers.every((h, k) => h === b.spacers[k]);
}

function buildDecorations(doc: PMNode, segments: Segment[], spacers: number[]): DecorationSet {
  const out: Decoration[] = [];
  let index = 0;
  let pos = 0;
  let gap = 0;
  for (const segment of segments) {
    for (; index < segment.from; index++) pos += doc.child(index).nodeSize;
    const spec = segment.mounted ? MOUNTED : { spacer: spacers[gap++] };
    out.push(Decoration.node(pos, pos + doc.child(segment.from).nodeSize, {}, spec));
  }
  return DecorationSet.create(doc, out);
}

/**
 * The window of the document before `tr`, in the indices of the document after it: it keeps its first
 * block and its length (what it shows is measured again at the next frame).
 */
function mappedWindow(win: BlockWindow, tr: Transaction): BlockWindow {
  const before = tr.before;
  const after = tr.doc;
  const indexAfter = (index: number) => {
    if (index < 0 || index >= before.childCount) return Math.min(index, after.childCount - 1);
    let pos = 0;
    for (let k = 0; k < index; k++) pos += before.child(k).nodeSize;
    const mapped = Math.min(tr.mapping.map(pos, -1), after.content.size);
    return Math.min(after.childCount - 1, after.resolve(mapped).index(0));
  };
  const from = indexAfter(win.from);
  const to = Math.min(after.childCount - 1, from + Math.max(0, win.to - win.from));
  const pinned = win.pinned === null ? null : indexAfter(win.pinned);
  return { from, to, pinned };
}

// Summed heights per document; a height measured later renews them.
const offsetsOf = new WeakMap<PMNode, { offsets: Float64Array; version: number }>();
// The document each document was made from, so that its sums are renewed only where it changed;
// dropped once used, like the states' links.
const previousOf = new WeakMap<PMNode, PMNode>();
let heightsVersion = 0;

function blockOffsets(doc: PMNode): Float64Array {
  const cached = offsetsOf.get(doc);
  if (cached && cached.version === heightsVersion) return cached.offsets;
  const before = previousOf.get(doc);
  previousOf.delete(doc);
  const earlier = before && offsetsOf.get(before);
  const offsets =
    before && earlier && earlier.version === heightsVersion
      ? renewedBlockSums(before, earlier.offsets, doc, estimatedHeight)
      : blockSums(doc, estimatedHeight);
  offsetsOf.set(doc, { offsets, version: heightsVersion });
  return offsets;
}

/** Keeps the rendered window in step with scrolling. */
export function blockWindowing(): Plugin<BlockWindow> {
  return new Plugin<BlockWindow>({
    key: blockWindowKey,
    state: {
      init: (_config, state) => ({ from: 0, to: firstScreenEnd(state.doc), pinned: null }),
      apply(tr, value, oldState, newState) {
        previousStateOf.set(newState, { state: oldState, tr });
        if (tr.docChanged) previousOf.set(tr.doc, tr.before);
        // Blocks put in or taken out before the window move it: it follows its blocks.
        const mapped =
          tr.docChanged && tr.before.childCount !== tr.doc.childCount
            ? mappedWindow(value, tr)
            : value;
        const next = tr.getMeta(blockWindowKey) as Partial<BlockWindow> | undefined;
        return next ? { ...mapped, ...next } : mapped;
      },
    },
    props: { decorations },
    view(view) {
      let frame = 0;
      const scroller = () => scrollingAncestor(view.dom) ?? window;
      // The scroller is found in the first frame: looking for it now would lay out the whole new
      // document once more before its first paint.
      let target: HTMLElement | Window = window;
      // A pane the user has scrolled to its very end stays there while the blocks above it are put
      // in place and measured (they rarely take the heights they were estimated at).
      let atEnd = false;
      const keepEnd = () => {
        if (atEnd && target instanceof HTMLElement && !scrolledToEnd(target))
          target.scrollTop = target.scrollHeight;
      };
      const onScroll = () => {
        atEnd = target instanceof HTMLElement && scrolledToEnd(target);
        schedule();
      };
      const update = (margin = MARGIN_PX) => {
        frame = 0;
        // Finding the scroller reads layout: once a frame, not on every transaction.
        const now = scroller();
        if (now !== target) {
          target.removeEventListener('scroll', onScroll);
          target = now;
          target.addEventListener('scroll', onScroll, { passive: true });
        }
        // Blocks drawn at last take their real heights: what the user looks at is kept in place,
        // and the window is found again around where that leaves the view (a few rounds).
        for (let round = 0; round < WINDOW_ROUNDS; round++) {
          const found = windowAround(view, margin);
          const current = blockWindowKey.getState(view.state);
          if (!found || !current) return;
          // Without a margin, the blocks drawn next to the viewport stay drawn.
          const range =
            margin === 0 && current.from <= found.to + 1 && found.from <= current.to + 1
              ? { from: Math.min(found.from, current.from), to: Math.max(found.to, current.to) }
              : keptWindow(found, current, windowAround(view, margin + KEEP_PX));
          if (range.from === current.from && range.to === current.to) return;
          catchUpWithPage(view);
          const anchor = atEnd || browserAnchors(target) ? null : viewAnchor(view);
          const top = target instanceof HTMLElement ? target.scrollTop : 0;
          view.dispatch(
            view.state.tr.setMeta(blockWindowKey, range).setMeta('addToHistory', false),
          );
          restoreAnchor(view, anchor);
          // The view stayed where it was (kept at the end, or anchored): the window holds it.
          if (!(target instanceof HTMLElement) || target.scrollTop === top) return;
        }
      };
      // The viewport at once (the sooner it is drawn), the margin around it a little later: right
      // after a jump the page is busy with the parts the viewport shows, and the margin's layout
      // took a frame there 12–18 ms longer in WebKit. Until then frames draw what the viewport
      // reaches, should the user scroll on.
      let marginWait: ReturnType<typeof setTimeout> | null = null;
      windowUpdaters.set(view, () => {
        if (frame) cancelAnimationFrame(frame);
        update(0);
        marginWait ??= setTimeout(() => {
          marginWait = null;
          schedule();
        }, MARGIN_DELAY_MS);
      });
      const schedule = () => {
        if (!frame) frame = requestAnimationFrame(() => update(marginWait ? 0 : MARGIN_PX));
      };
      target.addEventListener('scroll', onScroll, { passive: true });
      window.addEventListener('resize', schedule);
      schedule();
      return {
        update(_view, prev) {
          keepEnd();
          if (prev.doc !== view.state.doc) schedule();
        },
        destroy() {
          if (frame) cancelAnimationFrame(frame);
          if (marginWait !== null) clearTimeout(marginWait);
          windowUpdaters.delete(view);
          target.removeEventListener('scroll', onScroll);
          window.removeEventListener('resize', schedule);
        },
      };
    },
  });
}

/** Drawn blocks stay drawn until they are this much further out than the margin. A block stands
 *  a little higher or lower drawn than in its spacer (margins collapse differently): without this
 *  slack, one lying at the edge of the margin would be drawn and taken out again every frame. */
const KEEP_PX = 600;

/** The window to draw: the blocks `found` around the viewport, and of those drawn now the ones
 *  still within `keep`. */
function keptWindow(
  found: { from: number; to: number },
  current: BlockWindow,
  keep: { from: number; to: number } | null,
): { from: number; to: number } {
  if (!keep || current.to < keep.from || current.from > keep.to) return found;
  return {
    from: Math.min(found.from, Math.max(current.from, keep.from)),
    to: Math.max(found.to, Math.min(current.to, keep.to)),
  };
}

/** How often one frame finds the window again after keeping the view in place moved it. */
const WINDOW_ROUNDS = 3;

// Each windowed view's way of finding its window at once, not at the next frame.
const windowUpdaters = new WeakMap<EditorView, () => void>();

/** Renders now the window the viewport needs (after blocks in view were replaced), not a frame
 *  later: the frame that shows them then shows them drawn. */
export function renderWindowNow(view: EditorView): void {
  windowUpdaters.get(view)?.();
}

/** The last block of the first screen (and a little below it), as far as estimated heights tell. */
function firstScreenEnd(doc: PMNode): number {
  const screen = (typeof window === 'undefined' ? 0 : window.innerHeight) || 1000;
  const last = Math.min(doc.childCount - 1, INITIAL_BLOCKS);
  let height = 0;
  for (let i = 0; i < last; i++) {
    height += estimatedHeight(doc.child(i));
    if (height >= screen + INITIAL_MARGIN_PX) return i;
  }
  return last;
}

/** Whether `el` is scrolled down to its end (a pane with nothing to scroll is not). */
function scrolledToEnd(el: HTMLElement): boolean {
  return el.scrollTop > 0 && el.scrollTop + el.clientHeight >= el.scrollHeight - 2;
}

/**
 * Indices of the blocks within the viewport plus the margin, as far as their heights are known or
 * estimated; at most `MARGIN_BLOCKS` on either side of those the viewport shows. The blocks a part
 * was parsed into share its estimated height until they are drawn, which can be far less than they
 * take: the margin of a text of many short blocks held 340 of them after a jump, and drawing them
 * kept WebKit from answering for 130 ms.
 */
function windowAround(view: EditorView, margin = MARGIN_PX): { from: number; to: number } | null {
  const container = scrollingAncestor(view.dom);
  const box = container
    ? container.getBoundingClientRect()
    : { top: 0, bottom: window.innerHeight };
  const around = blocksWithin(view, box.top - margin, box.bottom + margin, true);
  if (!around || margin === 0) return around;
  const shown = blocksWithin(view, box.top, box.bottom, true);
  if (!shown) return around;
  return {
    from: Math.max(around.from, shown.from - MARGIN_BLOCKS),
    to: Math.min(around.to, shown.to + MARGIN_BLOCKS),
  };
}

/**
 * The first and last top-level blocks of a windowed document that lie between `top` and
 * `bottom` (client coordinates); null when the document is not windowed, or when no block lies
 * there and `nearest` is off (with it, the block nearest to the band).
 */
export function blocksWithin(
  view: EditorView,
  top: number,
  bottom: number,
  nearest = false,
): { from: number; to: number } | null {
  const layout = windowed(view.state)?.layout;
  const children = view.dom.children;
  // Widgets among the blocks would shift the elements: the window then stays as it is.
  if (!layout || children.length !== view.state.doc.childCount) return null;
  let from = -1;
  let to = -1;
  let above = -1;
  for (const segment of layout.segments) {
    const rect = children[segment.from].getBoundingClientRect();
    if (rect.bottom < top) {
      above = segment.to;
      continue;
    }
    if (rect.top > bottom) break;
    const first = segment.mounted ? segment.from : indexAt(layout, segment, top - rect.top);
    const last = segment.mounted ? segment.to : indexAt(layout, segment, bottom - rect.top);
    if (from < 0) from = first;
    to = last;
  }
  if (from >= 0) return { from, to };
  if (!nearest) return null;
  const at = Math.min(Math.max(0, above + 1), view.state.doc.childCount - 1);
  return { from: at, to: at };
}

/**
 * Where top-level blocks `from` … `to` lie (client coordinates): their own boxes where they are
 * displayed, their share of their spacer's height where they are not. Null when the document's
 * elements do not match its blocks.
 */
function blocksBox(
  view: EditorView,
  from: number,
  to: number,
): { top: number; bottom: number } | null {
  const children = view.dom.children;
  if (children.length !== view.state.doc.childCount || from > to || to >= children.length)
    return null;
  const layout = windowed(view.state)?.layout;
  const edge = (index: number): { top: number; bottom: number } => {
    const segment = layout?.segments.find((s) => s.from <= index && index <= s.to);
    if (!layout || !segment || segment.mounted) return children[index].getBoundingClientRect();
    const top =
      children[segment.from].getBoundingClientRect().top +
      layout.offsets[index] -
      layout.offsets[segment.from];
    return { top, bottom: top + layout.offsets[index + 1] - layout.offsets[index] };
  };
  return { top: edge(from).top, bottom: edge(to).bottom };
}

/** The block of a spacer's run that holds the point `offset` pixels below the spacer's top. */
function indexAt(layout: WindowLayout, segment: Segment, offset: number): number {
  const { offsets } = layout;
  const base = offsets[segment.from];
  let lo = segment.from;
  let hi = segment.to;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid + 1] - base <= offset) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** The element of top-level block `index`, or null when it is not displayed (a windowed
 *  document's placeholder inside a run). */
export function displayedBlockElement(view: EditorView, index: number): HTMLElement | null {
  const children = view.dom.children;
  if (children.length !== view.state.doc.childCount) return null;
  const el = children[index];
  if (!(el instanceof HTMLElement)) return null;
  if (el.classList.contains('md-block-placeholder') && el.style.display === 'none') return null;
  return el;
}

/** The last displayed element of a windowed document (null when not windowed). */
export function lastDisplayedBlock(view: EditorView): HTMLElement | null {
  const layout = windowed(view.state)?.layout;
  const segment = layout?.segments[layout.segments.length - 1];
  if (!segment || view.dom.children.length !== view.state.doc.childCount) return null;
  const el = view.dom.children[segment.from];
  return el instanceof HTMLElement ? el : null;
}

// Heights measured while a block was rendered, for its placeholder later.
const knownHeights = new WeakMap<PMNode, number>();
const estimates = new WeakMap<PMNode, number>();

function estimatedHeight(node: PMNode): number {
  const known = knownHeights.get(node);
  if (known !== undefined) return known;
  let estimate = estimates.get(node);
  const parts = estimate === undefined ? runParts(node) : null;
  if (parts) {
    // A run is as high as the blocks it stands for.
    estimate = 0;
    for (const part of parts) estimate += estimatedHeight(part);
    estimates.set(node, estimate);
  } else if (estimate === undefined) {
    const text = node.textContent;
    const lines = node.type.spec.code ? lineCount(text) : Math.ceil(text.length / 90);
    estimate = 24 * Math.max(1, lines + (node.type.name === 'table' ? node.childCount : 0)) + 16;
    estimates.set(node, estimate);
  }
  return estimate;
}

/**
 * Gives `nodes`, which take the place of `node`, its height between them (in proportion to what is
 * known or estimated of each), so that replacing it moves nothing below it.
 */
export function keepHeight(node: PMNode, nodes: readonly PMNode[]): void {
  const total = estimatedHeight(node);
  let sum = 0;
  for (const part of nodes) sum += estimatedHeight(part);
  if (!(sum > 0) || !(total > 0)) return;
  for (const part of nodes) knownHeights.set(part, (estimatedHeight(part) * total) / sum);
  heightsVersion++;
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

/** The height a run's first placeholder stands for, or null for the others of its run. */
function spacerHeight(decorations: readonly Decoration[]): number | null {
  for (const d of decorations) {
    const spacer = (d.spec as { spacer?: number }).spacer;
    if (spacer !== undefined) return spacer;
  }
  return null;
}

function placeholderView(node: PMNode, decorations: readonly Decoration[]): NodeView {
  const dom = document.createElement('div');
  dom.className = 'md-block-placeholder';
  dom.contentEditable = 'false';
  // A placeholder comes and goes as the window moves: the browser must not keep the view steady
  // by it (it would scroll to where the placeholder went).
  dom.style.overflowAnchor = 'none';
  const show = (decos: readonly Decoration[]) => {
    const height = spacerHeight(decos);
    dom.style.display = height === null ? 'none' : '';
    if (height !== null) dom.style.height = `${height}px`;
  };
  show(decorations);
  let current = node;
  return {
    dom,
    update(next, decos) {
      if (isMounted(decos) || next.type !== current.type) return false;
      current = next;
      show(decos);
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
      if (topLevel && !isMounted(decorations)) return placeholderView(node, decorations);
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
        heightsVersion++;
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

// Blocks around the viewport are often drawn at other heights than the ones they stood in for: a
// placeholder replaced by its parsed blocks, a spacer's estimated blocks rendered at last. Chromium
// keeps what the user looks at in place by its own scroll anchoring; WebKit has none. There, without
// help, the view would land on whatever comes to lie under it (often the next placeholder), and the
// text would move under the user's eyes.

const anchoringSupported =
  typeof CSS !== 'undefined' &&
  typeof CSS.supports === 'function' &&
  CSS.supports('overflow-anchor', 'auto');

/** Whether the browser keeps the view of `scroller` steady by itself. */
function browserAnchors(scroller: HTMLElement | Window): boolean {
  return (
    anchoringSupported &&
    scroller instanceof HTMLElement &&
    getComputedStyle(scroller).overflowAnchor !== 'none'
  );
}

/** What the middle of the viewport shows: top-level blocks `from` … `to`, and the share of their
 *  height that lies above the middle. */
export interface ViewAnchor {
  scroller: HTMLElement;
  from: number;
  to: number;
  share: number;
  /** Whether the blocks are a stretch being replaced. */
  replaced: boolean;
}

/** A replacement of top-level blocks `from` … `to` (indices before it) by `count` blocks. */
export interface BlockReplacement {
  from: number;
  to: number;
  count: number;
}

/** The index of top-level block `index` once `replacements` are made (it lies in none of them, or
 *  is the first of one). */
export function indexAfter(index: number, replacements: readonly BlockReplacement[]): number {
  let at = index;
  for (const r of replacements) if (r.to < index) at += r.count - (r.to - r.from + 1);
  return at;
}

const middleOf = (scroller: HTMLElement) =>
  scroller.getBoundingClientRect().top + scroller.clientHeight / 2;

/** The top-level block at the middle of the viewport (what the user looks at), or null. */
export function blockAtMiddle(view: EditorView): number | null {
  const scroller = scrollingAncestor(view.dom);
  if (!scroller) return null;
  const middle = middleOf(scroller);
  return blocksWithin(view, middle, middle, true)?.from ?? null;
}

/** Where the middle of the viewport lies in top-level block `index`, as a share of its height. */
export function shareAtMiddle(view: EditorView, index: number): number | null {
  return middleShare(view, index, index);
}

/** Where the middle of the viewport lies in blocks `from` … `to`, as a share of their height. */
function middleShare(view: EditorView, from: number, to: number): number | null {
  const scroller = scrollingAncestor(view.dom);
  const box = scroller ? blocksBox(view, from, to) : null;
  if (!scroller || !box || !(box.bottom > box.top)) return null;
  return (middleOf(scroller) - box.top) / (box.bottom - box.top);
}

/**
 * Narrows the window of `tr` to one block, for a transaction that replaces every block the window
 * holds by `nodes`, put at index `at`: the one at `share` of their heights, where the middle of the
 * viewport comes to lie. The window mapped as usual would hold the first of them, and for a run
 * unfolded under the viewport that lies screens above it: drawn and laid out for nothing, 12–14 ms
 * of a jump in WebKit. What the viewport shows around it is drawn next.
 */
export function windowOnto(
  tr: Transaction,
  at: number,
  nodes: readonly PMNode[],
  share: number,
): Transaction {
  const index = at + partAtShare(nodes, share);
  return tr.setMeta(blockWindowKey, { from: index, to: index });
}

/** The one of `parts` (a run's blocks) at `share` of their estimated heights. */
export function partAtShare(parts: readonly PMNode[], share: number): number {
  let total = 0;
  for (const part of parts) total += estimatedHeight(part);
  let sum = 0;
  for (let k = 0; k < parts.length; k++) {
    sum += estimatedHeight(parts[k]);
    if (sum >= share * total) return k;
  }
  return parts.length - 1;
}

/** The top-level blocks the viewport shows now (not the margin the window renders around it). */
export function blocksInView(view: EditorView): { from: number; to: number } | null {
  const scroller = scrollingAncestor(view.dom);
  if (!scroller) return null;
  const box = scroller.getBoundingClientRect();
  return blocksWithin(view, box.top, box.top + scroller.clientHeight, true);
}

/**
 * The anchor of the view as it is now, before `replacements` are made: the block at the middle of
 * the viewport, or the whole stretch being replaced when the middle lies in one (a browser's own
 * anchoring loses its anchor when that is replaced). Null when nothing scrolls.
 */
export function viewAnchor(
  view: EditorView,
  replacements: readonly BlockReplacement[] = [],
): ViewAnchor | null {
  const scroller = scrollingAncestor(view.dom);
  const at = scroller ? blockAtMiddle(view) : null;
  if (!scroller || at === null) return null;
  const replaced = replacements.find((r) => r.from <= at && at <= r.to);
  const from = replaced ? replaced.from : at;
  const to = replaced ? replaced.to : at;
  const share = middleShare(view, from, to);
  return share === null ? null : { scroller, from, to, share, replaced: replaced !== undefined };
}

/**
 * Scrolls so that the anchor's blocks, after `replacements`, hold the middle of the viewport at the
 * same share of their height as before; how far it scrolled, in pixels.
 */
export function restoreAnchor(
  view: EditorView,
  anchor: ViewAnchor | null,
  replacements: readonly BlockReplacement[] = [],
): number {
  if (!anchor) return 0;
  const from = indexAfter(anchor.from, replacements);
  let to = from + anchor.to - anchor.from;
  const same = replacements.find((r) => r.from === anchor.from && r.to === anchor.to);
  if (same) to += same.count - (same.to - same.from + 1);
  const box = blocksBox(view, from, to);
  if (!box || !(box.bottom > box.top)) return 0;
  const target = box.top + anchor.share * (box.bottom - box.top);
  const shift = Math.round(target - middleOf(anchor.scroller));
  if (shift !== 0) anchor.scroller.scrollTop += shift;
  return shift;
}
