import type { Node as PMNode } from 'prosemirror-model';
import { Plugin } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import {
  abandonSection,
  expandPlaceholder,
  foldBlocks,
  isFoldable,
  isPendingSection,
  isRun,
  moduleParseWorker,
  ParsePool,
  parseInsideRun,
  parsePartOfRun,
  pendingUnitText,
  poolSize,
  renewRun,
  SLICE_INDEX_CHARS,
  RUN_MAX_CHARS,
  runParts,
  unfoldRun,
  UNIT_PARSE_LIMIT_CHARS,
  type ParsedText,
  type ParseWorker,
  type PoolOutcome,
  type UnitText,
} from '../../markdown/index';
import type { EditorContext, EditorFeature, FeatureFactory } from '../core/feature';
import { blockStarts } from '../core/block-starts';
import { catchUpWithPage } from '../core/dom-catch-up';
import { afterNextPaint, type PaintWait } from '../core/after-next-paint';
import { scrollingAncestor } from '../layout/block-geometry';
import {
  blockAtMiddle,
  blocksInView,
  blockWindowKey,
  indexAfter,
  keepHeight,
  partAtShare,
  windowOnto,
  renderWindowNow,
  shareAtMiddle,
  restoreAnchor,
  viewAnchor,
} from '../layout/block-windowing';

/**
 * Meta of the transactions that put parsed blocks in place of source placeholders, and that fold far
 * blocks into runs or unfold them. They change the document's form, not its text: no undo step, and
 * the document is not marked as edited.
 */
export const SECTIONS_PARSED = 'sectionsParsed';

/** Parse workers at most, besides the one kept for the placeholders near the viewport: the page keeps
 *  a core, and more workers would mostly wait for the page to take their results. */
export const MAX_PARSE_WORKERS = 6;

/** Performance entries of the background parsing, for the profiler, the benchmark and the tests. */
export const SECTION_MEASURES = {
  /** A unit parsed on the page's thread (where workers cannot run). */
  pageParse: 'sections:parse-on-page',
  /** A unit's syntax tree received from a worker. */
  workerParse: 'sections:parse-in-worker',
} as const;

/** Time one slice of background work may take before the page gets the thread back: what the
 *  browser says is idle, within these bounds (a slice stays well below a noticeable pause). */
const SLICE_MIN_MS = 8;
const SLICE_MAX_MS = 40;
/** Time one slice may spend finishing workers' trees into blocks. */
const FINISH_SLICE_MS = 12;
/** Blocks around the rendered window that are unfolded and parsed first. */
const NEAR_BLOCKS = 40;
/** Time after a key press or a caret move during which nothing is done ahead on the page. */
const TYPING_PAUSE_MS = 400;
/** The longest the background work waits for the first frame (a hidden page draws none). */
const FIRST_PAINT_WAIT_MS = 1000;
/** Trees from workers waiting for the page at most before no more work ahead is handed out. */
export const MAX_WAITING_TREES = 16;
/** Without idle callbacks, the longest a slice waits for a frame to be painted. */
const IDLE_FALLBACK_MS = 200;
/** Blocks farther than this from the rendered window are folded into runs. */
const FAR_BLOCKS = 160;
/** A placeholder the viewport shows, with no tree from a worker yet, is parsed on the page up to
 *  this length: the user waits for it, and a worker's reply comes frames later (a worker just
 *  started parses its first pieces several times slower). */
const SHOWN_PARSE_CHARS = 32 * 1024;
/** A parse of a placeholder in view on the page that takes longer than this (text on which the
 *  parser's cost explodes) leaves the next ones to the workers: a worker that takes too long is
 *  given up on, the page's own parse cannot be. */
const SHOWN_PARSE_SLOW_MS = 200;
/** Parts parsed at most in one slice as they come under the middle of the viewport. */
const MIDDLE_ROUNDS = 3;

/** How parse workers are made, and how many (tests). */
export interface SectionsOptions {
  /** Null: parse on the page's thread only. */
  createWorker?: (() => ParseWorker) | null;
  workers?: number;
}

type IdleHandle = PaintWait;

type IdleWindow = Window & {
  requestIdleCallback?: (
    cb: (deadline: { timeRemaining(): number }) => void,
    options?: { timeout: number },
  ) => number;
  cancelIdleCallback?: (id: number) => void;
};

const hasIdleCallbacks = () => {
  const w = window as IdleWindow;
  return typeof w.requestIdleCallback === 'function' && typeof w.cancelIdleCallback === 'function';
};

function whenIdle(run: (budgetMs: number) => void): IdleHandle {
  if (hasIdleCallbacks()) {
    const w = window as IdleWindow;
    const id = w.requestIdleCallback!((deadline) => run(deadline.timeRemaining()), {
      timeout: 200,
    });
    return { cancel: () => w.cancelIdleCallback!(id) };
  }
  return afterNextPaint(() => run(SLICE_MIN_MS), IDLE_FALLBACK_MS);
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

/** Indices of the top-level nodes `wanted` picks, nearest to the window first. */
function indicesByDistance(view: EditorView, wanted: (node: PMNode) => boolean): number[] {
  const { from, to } = windowOf(view);
  const centre = (from + to) / 2;
  const out: number[] = [];
  view.state.doc.forEach((node, _, index) => wanted(node) && out.push(index));
  return out.sort((a, b) => Math.abs(a - centre) - Math.abs(b - centre));
}

// Where the first placeholder of a run's parts is: the parts before it are all parsed, and they stay
// as they are (parsing replaces a placeholder by its blocks in place, at or after it), so the
// workers' source does not walk them again each time it looks for work.
const pendingFrom = new WeakMap<readonly PMNode[], number>();

function firstPendingPart(parts: readonly PMNode[]): number {
  let k = pendingFrom.get(parts) ?? 0;
  while (k < parts.length && !isPendingSection(parts[k])) k++;
  pendingFrom.set(parts, k);
  return k;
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

/**
 * Long documents open with their far parts as source placeholders, folded into runs; this unfolds
 * what comes near the viewport, folds what the user has left far behind (unchanged blocks only), and
 * has every placeholder parsed: by parse workers (those near the viewport first, by a worker kept
 * for them, then those in the runs nearest to it), the page only finishing their syntax trees into
 * blocks, so that unfolding a run later costs nothing. Nothing waits for it: an unparsed placeholder
 * or a run is saved from the text as read, and one that cannot be parsed, or outlasts its deadline,
 * stays source text. Where workers cannot run the page parses the placeholders itself when idle.
 */
export function sectionsFeatureWith(options: SectionsOptions): FeatureFactory {
  return (ctx) => sectionsFeatureOf(ctx, options);
}

export const sectionsFeature: FeatureFactory = (ctx) => sectionsFeatureOf(ctx, {});

function sectionsFeatureOf(ctx: EditorContext, options: SectionsOptions): EditorFeature {
  let task: IdleHandle | null = null;
  let soon: IdleHandle | null = null;
  let stopped = false;
  let lastInput = -Infinity;
  // Set while this feature's own transactions are applied: they are not the user's input.
  let own = false;
  const typing = () => performance.now() - lastInput < TYPING_PAUSE_MS;
  let pool: ParsePool<PMNode> | null = null;
  /** Placeholders with a worker, and the syntax trees workers gave back, not used yet. */
  const sent = new Set<PMNode>();
  const trees = new Map<PMNode, ParsedText>();
  /** The texts given to workers, kept to finish their trees. */
  const texts = new Map<PMNode, UnitText>();
  /** Runs whose parts were filled from trees and that the document has not been told of yet. */
  const filled = new Set<PMNode>();
  const createWorker =
    options.createWorker !== undefined
      ? options.createWorker
      : typeof Worker === 'undefined'
        ? null
        : moduleParseWorker;

  const live = (): EditorView | null => {
    const view = ctx.view();
    return view && ctx.alive() && !stopped ? view : null;
  };
  const workersUsable = () => pool !== null && pool.unavailable === null;

  /** Set once the first screen is painted (see `startAfterPaint`). */
  let started = false;
  const schedule = () => {
    if (!task && !stopped && started) task = whenIdle(slice);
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
  // Trees from workers are finished in short slices one after the other, not only when the browser
  // calls the page idle (once a frame at most): the page still gets the thread back between them.
  // Unfolding and folding, which the view must draw, wait for idle time all the same, and so does
  // everything before the first idle time (the first screens are drawn first).
  let idleOnce = false;
  const scheduleSoon = () => {
    if (soon !== null || stopped) return;
    if (!idleOnce) return schedule();
    const run = () => {
      soon = null;
      slice(FINISH_SLICE_MS, true);
    };
    if (hasIdleCallbacks()) {
      const id = setTimeout(run, 0);
      soon = { cancel: () => clearTimeout(id) };
    } else soon = afterNextPaint(run, IDLE_FALLBACK_MS);
  };

  /** Parses a placeholder here, as the page must where workers cannot run; its time in ms. */
  let lastPageParseMs = 0;
  const parsedHere = <T>(parse: () => T): T => {
    const start = performance.now();
    const out = parse();
    const end = performance.now();
    lastPageParseMs = end - start;
    performance.measure(SECTION_MEASURES.pageParse, { start, end });
    return out;
  };
  /** Cleared once a placeholder in view took too long to parse on the page. */
  let shownOnPage = true;
  /** Whether a placeholder in view without a tree is parsed here rather than waited for. */
  const parseShownHere = (node: PMNode) =>
    shownOnPage && !trees.has(node) && node.content.size <= SHOWN_PARSE_CHARS;
  /** Parses a placeholder in view here (workers would take it frames later). */
  const parsedInView = (node: PMNode): PMNode[] | null => {
    const nodes = parsedHere(() => expandPlaceholder(node, SLICE_INDEX_CHARS));
    if (lastPageParseMs > SHOWN_PARSE_SLOW_MS) shownOnPage = false;
    return nodes;
  };

  // ---- the workers' side ----

  /** Placeholders to give a worker, best first: near the window, then the other top-level ones,
   *  then those inside runs, nearest runs first. Only the near ones when `urgent`. */
  function* candidates(view: EditorView, urgent: boolean): Generator<PMNode> {
    const doc = view.state.doc;
    for (const i of nearIndices(view, isPendingSection)) yield doc.child(i);
    if (urgent) return;
    for (const i of indicesByDistance(view, isPendingSection)) yield doc.child(i);
    for (const i of indicesByDistance(view, isRun)) {
      const parts = runParts(doc.child(i)) ?? [];
      for (let k = firstPendingPart(parts); k < parts.length; k++)
        if (isPendingSection(parts[k])) yield parts[k];
    }
  }

  const source = {
    next: (urgent: boolean): { key: PMNode; text: string } | null => {
      const view = live();
      if (!view) return null;
      // While the user types, the page hands out no work ahead: each piece costs it a reply to take
      // in and the next piece to find, between the key presses. The pause's end wakes the pool.
      if (!urgent && typing()) {
        later(TYPING_PAUSE_MS);
        return null;
      }
      // The page finishes trees more slowly than the workers make them: trees waiting for it, each
      // holding many times its text, would pile up. Taking one wakes the pool again.
      if (!urgent && trees.size >= MAX_WAITING_TREES) return null;
      for (const node of candidates(view, urgent)) {
        if (sent.has(node) || trees.has(node)) continue;
        // A unit that names definitions elsewhere waits for those units to be read (a bounded
        // part of them each time it is asked for).
        const text = pendingUnitText(node, SLICE_INDEX_CHARS);
        if (text === null || text === 'waiting') continue;
        if (text.text.length > UNIT_PARSE_LIMIT_CHARS) {
          // Too long to finish on the page in one go: it stays source text, as it always has.
          abandonSection(node);
          continue;
        }
        sent.add(node);
        texts.set(node, text);
        return { key: node, text: text.text };
      }
      return null;
    },
    waiting: () => {
      const view = live();
      if (!view) return 0;
      let pending = 0;
      view.state.doc.forEach((node) => {
        if (isPendingSection(node)) pending++;
        const parts = runParts(node);
        if (!parts) return;
        for (let k = firstPendingPart(parts); k < parts.length; k++)
          if (isPendingSection(parts[k])) pending++;
      });
      return Math.max(0, pending - sent.size - trees.size);
    },
    done: (node: PMNode, outcome: PoolOutcome) => {
      sent.delete(node);
      const text = texts.get(node);
      texts.delete(node);
      if (!live() || !text) return;
      if (!outcome.ok) {
        // Too slow or unparseable: source text for good, and the rest goes on.
        abandonSection(node);
        return;
      }
      performance.measure(SECTION_MEASURES.workerParse, {
        start: performance.now() - outcome.elapsedMs,
        end: performance.now(),
      });
      // The tree is read when it is put in place (not while the user types).
      if (isPendingSection(node))
        trees.set(node, {
          text,
          get tree() {
            return outcome.tree;
          },
        });
      scheduleSoon();
      schedule();
    },
    unavailable: (message: string) => {
      console.warn(`long documents are parsed on the page's thread: ${message}`);
      sent.clear();
      texts.clear();
      schedule();
    },
  };

  /** A placeholder's syntax tree from a worker, taken; none without workers (parse it here). */
  const treeOf = (node: PMNode): ParsedText | undefined => {
    const tree = trees.get(node);
    trees.delete(node);
    return tree;
  };

  // ---- the page's side ----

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
    // Scrolled to the very end (a jump there), the end stays in view whatever changes above it;
    // elsewhere what the middle of the view shows stays there.
    const scroller = scrollingAncestor(view.dom);
    const atEnd =
      scroller !== null && scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1;
    const replaced = changes.map(({ from, to, nodes }) => ({ from, to, count: nodes.length }));
    // Far blocks replaced keep their height (see `keepHeight`): only the window's are anchored.
    const shown = windowOf(view);
    const inWindow = replaced.some((r) => r.to >= shown.from && r.from <= shown.to);
    const anchor = atEnd || !inWindow ? null : viewAnchor(view, replaced);
    // Where one replacement takes the place of all the window holds (a run or a long placeholder
    // filling the viewport), the window starts at the block the viewport will show.
    const share = atEnd ? 1 : anchor?.replaced ? anchor.share : null;
    const filling = changes.find((c) => c.from <= shown.from && shown.to <= c.to);
    if (share !== null && filling)
      windowOnto(tr, indexAfter(filling.from, replaced), filling.nodes, share);
    own = true;
    try {
      ctx.dispatch(tr);
    } finally {
      own = false;
    }
    if (atEnd) scroller.scrollTop = scroller.scrollHeight;
    else restoreAnchor(view, anchor, replaced);
    if (anchor?.replaced || (atEnd && inWindow)) replacedInView = true;
  };

  /** Set when a slice replaced blocks the viewport shows. */
  let replacedInView = false;

  /** One slice of the page's part; `treesOnly`: only workers' trees finished inside runs. What
   *  took the place of blocks in view is drawn in the frame that comes next, not a frame later. */
  function slice(idleMs: number, treesOnly = false) {
    replacedInView = false;
    sliceOf(idleMs, treesOnly);
    const view = replacedInView ? live() : null;
    replacedInView = false;
    if (view) renderWindowNow(view);
  }

  function sliceOf(idleMs: number, treesOnly: boolean) {
    const budget = Math.min(SLICE_MAX_MS, Math.max(SLICE_MIN_MS, idleMs));
    const deadline = performance.now() + budget;
    if (!treesOnly) task = null;
    const view = live();
    if (!view) return;
    if (view.composing || ctx.composition.composing) {
      schedule();
      return;
    }
    if (!treesOnly) idleOnce = true;
    // A caret just moved counts as input, and it must not be put back by this slice's change.
    catchUpWithPage(view);
    if (!live()) return;
    const doc = view.state.doc;
    const workers = workersUsable();
    // A placeholder whose references wait for other units' definitions reads a bounded part of them
    // and stays pending; later slices go on with it.
    let waiting = false;
    /** Unfolds or parses the nodes at `order` until the deadline; whether anything changed. A run
     *  under the middle of the viewport (`middleRun`, at `share` of its height) comes unfolded with
     *  the part there parsed, in one change. */
    const openUp = (order: number[], middleRun?: { index: number; share: number }): boolean => {
      const doc = view.state.doc;
      const changes: { from: number; to: number; nodes: PMNode[] }[] = [];
      for (const index of order) {
        const node = doc.child(index);
        const tree = treeOf(node);
        let nodes = isRun(node)
          ? unfoldRun(node)
          : tree
            ? expandPlaceholder(node, Infinity, tree)
            : workers
              ? parsedInView(node)
              : parsedHere(() => expandPlaceholder(node, SLICE_INDEX_CHARS));
        if (nodes && middleRun?.index === index) nodes = withPartParsed(nodes, middleRun.share);
        // One placeholder in view parsed here per slice: the frame that shows it comes first.
        const shownHere = workers && !tree && !isRun(node);
        if (nodes) {
          // What takes the place of a block keeps its height: nothing on the screen moves.
          keepHeight(node, nodes);
          changes.push({ from: index, to: index, nodes });
        } else if (isPendingSection(node)) waiting = true;
        if (shownHere || performance.now() >= deadline) break;
      }
      replace(view, changes);
      return changes.length > 0;
    };
    const { from: shownFrom, to: shownTo } = windowOf(view);
    if (treesOnly) {
      // Work ahead waits while the user types.
      if (typing()) {
        later(TYPING_PAUSE_MS);
        return;
      }
      // What the window shows is put in place as soon as its tree is here: the user waits for it.
      const shown = nearIndices(
        view,
        (node, index) =>
          index >= shownFrom && index <= shownTo && isPendingSection(node) && trees.has(node),
      );
      if (openUp(shown)) {
        next();
        return;
      }
      if (workers && finishInRuns(view, deadline)) scheduleSoon();
      // What the window needs (unfolding, placing near parts) goes on when the page is idle.
      if (trees.size > 0) schedule();
      pool?.wake();
      return;
    }
    // Near the window first: runs unfolded, placeholders put in place (parsed by a worker; here
    // where workers cannot run, and those the window shows that no tree is here for yet).
    // A run stands for many screens: only one the window reaches is unfolded.
    const pause = typing();
    // What the viewport shows (the margin the window renders around it is left to the workers).
    const seen =
      workers && !pause && blockWindowKey.getState(view.state) ? blocksInView(view) : null;
    const here = (node: PMNode, index: number) =>
      seen !== null &&
      index >= seen.from &&
      index <= seen.to &&
      isPendingSection(node) &&
      parseShownHere(node);
    const near = nearIndices(
      view,
      (node, index) =>
        (isPendingSection(node) && (!workers || trees.has(node) || here(node, index))) ||
        (isRun(node) && index >= shownFrom - 1 && index <= shownTo + 1),
    );
    // What the user looks at first: the block at the middle of the viewport, of those parsed here,
    // or the run there.
    const middle = seen ? blockAtMiddle(view) : null;
    if (middle !== null && near.some((index) => here(doc.child(index), index))) {
      const at = near.indexOf(middle);
      if (at > 0) near.unshift(...near.splice(at, 1));
    }
    const inRun = middle !== null && isRun(doc.child(middle)) ? shareAtMiddle(view, middle) : null;
    if (openUp(near, inRun === null ? undefined : { index: middle!, share: inRun })) {
      // What now lies under the middle of the viewport (a run just unfolded there, or a part the
      // view moved onto as blocks took their place) is parsed at once, not a frame later.
      for (let round = 0; workers && !pause && round < MIDDLE_ROUNDS; round++) {
        if (performance.now() >= deadline + SLICE_MAX_MS) break;
        const under = blockAtMiddle(view);
        const node = under === null ? null : view.state.doc.maybeChild(under);
        if (!node || !isPendingSection(node) || !parseShownHere(node)) break;
        openUp([under!]);
      }
      next();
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
      next();
      return;
    }
    if (pause) {
      later(TYPING_PAUSE_MS);
      pool?.wake();
      return;
    }
    // Then the placeholders left between the window and the runs: parsed by workers, or without
    // workers, here (this can take longer than a frame: not while the user types).
    if (
      openUp(
        indicesByDistance(view, (node) => isPendingSection(node) && (!workers || trees.has(node))),
      )
    ) {
      next();
      return;
    }
    // Then placeholders inside runs: their trees from workers finished in place, or without workers
    // parsed here, nearest runs first. The runs' text stays as it is.
    const runs = indicesByDistance(view, isRun);
    if (workers) {
      finishInRuns(view, deadline);
      renewRuns(view, []);
    } else {
      let left = 0;
      const changed: number[] = [];
      for (const index of runs) {
        const result = parsedHere(() => parseInsideRun(doc.child(index), deadline));
        left += result.left;
        if (result.parsed > 0) changed.push(index);
        if (performance.now() >= deadline) {
          left++;
          break;
        }
      }
      renewRuns(view, changed);
      if (left > 0 || waiting) schedule();
    }
    next();
  }

  /** Finishes workers' trees of placeholders inside runs, nearest runs first, until `deadline`;
   *  true when it stopped there with trees left. */
  const finishInRuns = (view: EditorView, deadline: number): boolean => {
    const doc = view.state.doc;
    let cut = false;
    for (const index of indicesByDistance(view, isRun)) {
      const run = doc.child(index);
      for (const part of [...(runParts(run) ?? [])]) {
        if (!trees.has(part)) continue;
        if (performance.now() >= deadline) {
          cut = true;
          break;
        }
        parsePartOfRun(run, part, treeOf(part)!);
        filled.add(run);
      }
      if (cut) break;
    }
    // Trees of placeholders the document no longer holds are of no use.
    if (!cut) dropLostTrees(view);
    return cut;
  };

  /** Runs whose parts were parsed inside them, given new nodes in one transaction: the document
   *  then changes, so that what is derived from its blocks (the outline) is derived again. Runs
   *  filled from workers' trees are renewed at idle times, many in one transaction. */
  const renewRuns = (view: EditorView, indices: Iterable<number>) => {
    const doc = view.state.doc;
    const renewed: { from: number; to: number; nodes: PMNode[] }[] = [];
    const all = new Set(indices);
    if (filled.size) {
      doc.forEach((node, _, index) => filled.has(node) && all.add(index));
      filled.clear();
    }
    for (const index of all) {
      const next = renewRun(doc.child(index));
      if (!next) continue;
      keepHeight(doc.child(index), [next]);
      renewed.push({ from: index, to: index, nodes: [next] });
    }
    replace(view, renewed);
  };

  /** Forgets the trees of placeholders that are nowhere in the document any more, or were parsed
   *  otherwise meanwhile (a save parses what it needs). */
  const dropLostTrees = (view: EditorView) => {
    if (trees.size === 0) return;
    const held = new Set<PMNode>();
    view.state.doc.forEach((node) => {
      held.add(node);
      for (const part of runParts(node) ?? []) held.add(part);
    });
    for (const node of [...trees.keys()])
      if (!held.has(node) || !isPendingSection(node)) trees.delete(node);
  };

  /** A run's unfolded blocks with the part at `share` of their height parsed here, when it is a
   *  placeholder that may be. */
  const withPartParsed = (parts: PMNode[], share: number): PMNode[] => {
    const k = partAtShare(parts, share);
    const part = parts[k];
    if (!isPendingSection(part)) return parts;
    const tree = treeOf(part);
    const parsed = tree
      ? expandPlaceholder(part, Infinity, tree)
      : parseShownHere(part)
        ? parsedInView(part)
        : null;
    if (!parsed) return parts;
    keepHeight(part, parsed);
    return [...parts.slice(0, k), ...parsed, ...parts.slice(k + 1)];
  };

  /** Whether the viewport shows a run, or a placeholder with no tree here yet (none while typing). */
  const showsUnopened = (view: EditorView): boolean => {
    if (!started || typing()) return false;
    const doc = view.state.doc;
    const unopened = (i: number) => {
      const node = doc.child(i);
      return isRun(node) || (isPendingSection(node) && !trees.has(node));
    };
    const { from, to } = windowOf(view);
    const last = Math.min(doc.childCount - 1, to);
    // The window holds the viewport: where it has nothing unopened, no layout is read.
    let any = false;
    for (let i = from; i <= last && !any; i++) any = unopened(i);
    const seen = any ? blocksInView(view) : null;
    if (!seen) return false;
    for (let i = seen.from; i <= Math.min(doc.childCount - 1, seen.to); i++)
      if (unopened(i)) return true;
    return false;
  };

  /** A slice in the next task, in place of the one waiting for idle time. */
  const openShownSoon = () => {
    if (stopped) return;
    task?.cancel();
    const id = setTimeout(() => {
      task = null;
      slice(SLICE_MAX_MS);
    }, 0);
    task = { cancel: () => clearTimeout(id) };
  };

  /** Asks for another slice while trees wait to be used; keeps the workers fed. */
  function next() {
    if (trees.size > 0) scheduleSoon();
    pool?.wake();
  }

  // Nothing is started before the first screen is painted: without idle callbacks (WebKit) a
  // slice would otherwise run before the first frame, and starting workers costs the page too. A
  // page that draws no frame (hidden) starts after a while all the same.
  let waitForPaint: IdleHandle | null = null;
  const startAfterPaint = () => {
    waitForPaint = afterNextPaint(() => {
      waitForPaint = null;
      if (live()) start();
    }, FIRST_PAINT_WAIT_MS);
  };

  const start = () => {
    started = true;
    if (createWorker && !pool) {
      pool = new ParsePool<PMNode>(
        {
          size: options.workers ?? poolSize(navigator.hardwareConcurrency, MAX_PARSE_WORKERS),
          reserved: 1,
          createWorker,
        },
        source,
      );
    }
    pool?.wake();
    schedule();
  };

  return {
    name: 'sections',
    mount: () => startAfterPaint(),
    plugins: () => [
      {
        slot: 'sections',
        plugin: new Plugin({
          view: () => ({
            update(view, before) {
              const moved =
                view.state.doc !== before.doc || !view.state.selection.eq(before.selection);
              if (moved && !own) lastInput = performance.now();
              // Scrolling moves the window: what is near and what is far changes. What it shows now
              // is opened up at once, not when the page is next idle: the user waits for it.
              if (blockWindowKey.getState(view.state) !== blockWindowKey.getState(before)) {
                if (showsUnopened(view)) openShownSoon();
                else schedule();
                pool?.wake();
              }
            },
          }),
        }),
      },
    ],
    destroy: () => {
      stopped = true;
      pool?.destroy();
      pool = null;
      task?.cancel();
      task = null;
      soon?.cancel();
      soon = null;
      waitForPaint?.cancel();
    },
  };
}
