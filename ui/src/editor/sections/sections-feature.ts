import type { Node as PMNode } from 'prosemirror-model';
import { Plugin } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import {
  expandPlaceholder,
  foldBlocks,
  isFoldable,
  isPendingSection,
  isRun,
  parseInsideRun,
  renewRun,
  RUN_MAX_CHARS,
  SLICE_INDEX_CHARS,
  unfoldRun,
} from '../../markdown/index';
import { catchUpWithPage } from '../core/dom-catch-up';
import type { FeatureFactory } from '../core/feature';
import { blockWindowKey, keepHeight } from '../layout/block-windowing';

/**
 * Meta of the transactions that put parsed blocks in place of source placeholders, and that fold far
 * blocks into runs or unfold them. They change the document's form, not its text: no undo step, and
 * the document is not marked as edited.
 */
export const SECTIONS_PARSED = 'sectionsParsed';

/** Time one slice of background work may take before the page gets the thread back: what the
 *  browser says is idle, within these bounds (a slice stays well below a noticeable pause). */
const SLICE_MIN_MS = 8;
const SLICE_MAX_MS = 40;
/** Blocks around the rendered window that are unfolded and parsed first. */
const NEAR_BLOCKS = 40;
/** Runs whose parts were parsed are renewed (and the outline with them) at most this often. */
const RENEW_MS = 1000;
/** Time after a key press or a caret move during which nothing is parsed ahead. */
const TYPING_PAUSE_MS = 400;
/** Blocks farther than this from the rendered window are folded into runs. */
const FAR_BLOCKS = 160;

type IdleHandle = { cancel(): void };

function whenIdle(run: (budgetMs: number) => void): IdleHandle {
  const w = window as Window & {
    requestIdleCallback?: (
      cb: (deadline: { timeRemaining(): number }) => void,
      options?: { timeout: number },
    ) => number;
    cancelIdleCallback?: (id: number) => void;
  };
  if (w.requestIdleCallback && w.cancelIdleCallback) {
    const id = w.requestIdleCallback((deadline) => run(deadline.timeRemaining()), {
      timeout: 200,
    });
    return { cancel: () => w.cancelIdleCallback!(id) };
  }
  const id = setTimeout(() => run(SLICE_MIN_MS), 16);
  return { cancel: () => clearTimeout(id) };
}

/** The rendered window of the view, in top-level block indices. */
function windowOf(view: EditorView): { from: number; to: number } {
  const win = blockWindowKey.getState(view.state);
  return win ? { from: win.from, to: win.to } : { from: 0, to: view.state.doc.childCount - 1 };
}

/** Indices of the nodes near the window that `wanted` picks, nearest to its middle first. */
function nearIndices(view: EditorView, wanted: (node: PMNode, index: number) => boolean): number[] {
  const doc = view.state.doc;
  const { from, to } = windowOf(view);
  const centre = Math.floor((from + to) / 2);
  const out: number[] = [];
  const last = Math.min(doc.childCount - 1, to + NEAR_BLOCKS);
  for (let i = Math.max(0, from - NEAR_BLOCKS); i <= last; i++)
    if (wanted(doc.child(i), i)) out.push(i);
  return out.sort((a, b) => Math.abs(a - centre) - Math.abs(b - centre));
}

/** Indices of the document's top-level placeholders, nearest to the window first. */
function pendingIndices(view: EditorView): number[] {
  const { from, to } = windowOf(view);
  const centre = (from + to) / 2;
  const out: number[] = [];
  view.state.doc.forEach((node, _, index) => isPendingSection(node) && out.push(index));
  return out.sort((a, b) => Math.abs(a - centre) - Math.abs(b - centre));
}

/** Stretches of far, unchanged blocks that fold into one run each: [first, last] indices. */
function foldableStretches(view: EditorView): [number, number][] {
  const doc = view.state.doc;
  const { from, to } = windowOf(view);
  const out: [number, number][] = [];
  let start = -1;
  let size = 0;
  const close = (end: number) => {
    // One block alone gains nothing from being folded; a placeholder alone does: inside a run it is
    // parsed ahead, where parsing it in place would add all its blocks to the page.
    if (start >= 0 && (end > start || isPendingSection(doc.child(start)))) out.push([start, end]);
    start = -1;
    size = 0;
  };
  // The blocks holding the selection stay as they are, wherever the window is.
  const { selection } = view.state;
  const held = new Set([selection.$from.index(0), selection.$to.index(0)]);
  for (let i = 0; i < doc.childCount; i++) {
    const node = doc.child(i);
    const far = (i < from - FAR_BLOCKS || i > to + FAR_BLOCKS) && !held.has(i);
    if (!far || !isFoldable(node)) {
      close(i - 1);
      continue;
    }
    if (start >= 0 && size + node.nodeSize > RUN_MAX_CHARS) close(i - 1);
    if (start < 0) start = i;
    size += node.nodeSize;
  }
  close(doc.childCount - 1);
  return out;
}

/** Start positions of the document's top-level blocks. */
function blockStarts(doc: PMNode): number[] {
  const starts: number[] = [];
  doc.forEach((_, offset, index) => (starts[index] = offset));
  return starts;
}

/**
 * Long documents open with their far parts as source placeholders, folded into runs; this unfolds and
 * parses what comes near the viewport, folds what the user has left far behind (unchanged blocks
 * only), and parses placeholders inside runs when the page is idle, so that unfolding them later
 * costs nothing. Nothing waits for it: an unparsed placeholder or a run is saved from the text as
 * read, and one that cannot be parsed stays source text.
 */
export const sectionsFeature: FeatureFactory = (ctx) => {
  let task: IdleHandle | null = null;
  let stopped = false;

  let lastInput = -Infinity;
  // Runs whose parts were parsed since they were last renewed, and when that was.
  const filled = new Set<PMNode>();
  let lastRenewal = -Infinity;
  // Set while this feature's own transactions are applied: they are not the user's input.
  let own = false;
  const schedule = () => {
    if (!task && !stopped) task = whenIdle(slice);
  };
  /** Tries again once `ms` have passed. */
  const later = (ms: number) => {
    if (task || stopped) return;
    const id = setTimeout(() => {
      task = null;
      schedule();
    }, ms);
    task = { cancel: () => clearTimeout(id) };
  };

  /** Replaces top-level blocks by others in one transaction, the last replacement first. */
  const replace = (view: EditorView, changes: { from: number; to: number; nodes: PMNode[] }[]) => {
    if (changes.length === 0) return;
    const doc = view.state.doc;
    const starts = blockStarts(doc);
    const tr = view.state.tr;
    changes.sort((a, b) => b.from - a.from);
    for (const { from, to, nodes } of changes) {
      const end = starts[to] + doc.child(to).nodeSize;
      tr.replaceWith(starts[from], end, nodes);
    }
    tr.setMeta('addToHistory', false).setMeta(SECTIONS_PARSED, true);
    own = true;
    try {
      ctx.dispatch(tr);
    } finally {
      own = false;
    }
  };

  const slice = (idleMs: number) => {
    const budget = Math.min(SLICE_MAX_MS, Math.max(SLICE_MIN_MS, idleMs));
    const deadline = performance.now() + budget;
    task = null;
    const view = ctx.view();
    if (!view || !ctx.alive()) return;
    if (view.composing || ctx.composition.composing) {
      schedule();
      return;
    }
    // A caret just moved counts as input, and it must not be put back by this slice's change.
    catchUpWithPage(view);
    if (!ctx.alive()) return;
    const doc = view.state.doc;
    // Near the window first: runs unfolded, placeholders parsed.
    // A run stands for many screens: only one the window reaches is unfolded.
    const { from: shownFrom, to: shownTo } = windowOf(view);
    const near = nearIndices(
      view,
      (node, index) =>
        isPendingSection(node) || (isRun(node) && index >= shownFrom - 1 && index <= shownTo + 1),
    );
    // Parsing ahead waits while the user types: one unit can take longer than a frame.
    const typing = performance.now() - lastInput < TYPING_PAUSE_MS;
    // A placeholder whose references wait for other units' definitions reads a bounded part of them
    // and stays pending; later slices go on with it.
    let waiting = false;
    /** Unfolds or parses the nodes at `order` until the deadline; whether anything changed. */
    const openUp = (order: number[]): boolean => {
      const changes: { from: number; to: number; nodes: PMNode[] }[] = [];
      for (const index of order) {
        const node = doc.child(index);
        const nodes = isRun(node) ? unfoldRun(node) : expandPlaceholder(node, SLICE_INDEX_CHARS);
        if (nodes) {
          // What takes the place of a block keeps its height: nothing on the screen moves.
          keepHeight(node, nodes);
          changes.push({ from: index, to: index, nodes });
        } else if (isPendingSection(node)) waiting = true;
        if (performance.now() >= deadline) break;
      }
      replace(view, changes);
      return changes.length > 0;
    };
    if (openUp(near)) {
      schedule();
      return;
    }
    // Then far stretches folded, so that the document keeps few top-level blocks (far placeholders
    // among them, before they are parsed).
    const folds: { from: number; to: number; nodes: PMNode[] }[] = [];
    for (const [from, to] of foldableStretches(view)) {
      const nodes: PMNode[] = [];
      for (let i = from; i <= to; i++) nodes.push(doc.child(i));
      const run = foldBlocks(nodes);
      if (run) folds.push({ from, to, nodes: [run] });
      if (performance.now() >= deadline) break;
    }
    if (folds.length) {
      replace(view, folds);
      schedule();
      return;
    }
    if (typing) {
      later(TYPING_PAUSE_MS);
      return;
    }
    // Then the placeholders left between the window and the runs.
    if (openUp(pendingIndices(view))) {
      schedule();
      return;
    }
    // Then placeholders inside runs parsed ahead, nearest runs first.
    let left = 0;
    const { from, to } = windowOf(view);
    const centre = (from + to) / 2;
    const runs: number[] = [];
    doc.forEach((node, _, index) => isRun(node) && runs.push(index));
    runs.sort((a, b) => Math.abs(a - centre) - Math.abs(b - centre));
    for (const index of runs) {
      const result = parseInsideRun(doc.child(index), deadline);
      left += result.left;
      if (result.parsed > 0) filled.add(doc.child(index));
      if (performance.now() >= deadline) {
        left++;
        break;
      }
    }
    // Runs that now stand for parsed blocks are renewed, so that the outline sees their headings:
    // all at once, at most once a second.
    if (filled.size > 0) {
      if (performance.now() - lastRenewal >= RENEW_MS) {
        const renewed: { from: number; to: number; nodes: PMNode[] }[] = [];
        doc.forEach((node, _, index) => {
          const next = filled.has(node) ? renewRun(node) : null;
          if (!next) return;
          keepHeight(node, [next]);
          renewed.push({ from: index, to: index, nodes: [next] });
        });
        filled.clear();
        lastRenewal = performance.now();
        replace(view, renewed);
      } else if (left === 0 && !waiting) {
        later(RENEW_MS);
        return;
      }
    }
    if (left > 0 || waiting) schedule();
  };

  return {
    name: 'sections',
    mount: () => schedule(),
    plugins: () => [
      {
        slot: 'sections',
        plugin: new Plugin({
          view: () => ({
            update(view, before) {
              const moved =
                view.state.doc !== before.doc || !view.state.selection.eq(before.selection);
              if (moved && !own) lastInput = performance.now();
              // Scrolling moves the window: what is near and what is far changes.
              if (blockWindowKey.getState(view.state) !== blockWindowKey.getState(before))
                schedule();
            },
          }),
        }),
      },
    ],
    destroy: () => {
      stopped = true;
      task?.cancel();
      task = null;
    },
  };
};
