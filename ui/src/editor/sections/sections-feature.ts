import { Fragment, type Node as PMNode } from 'prosemirror-model';
import { Plugin, Selection, type Transaction } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import {
  abandonSection,
  expandParsedSection,
  finishSection,
  isPendingSection,
  linePrefixLength,
  moduleParseWorker,
  ParsePool,
  pendingSectionText,
  placeSection,
  poolSize,
  UNIT_PARSE_LIMIT_CHARS,
  type ExpandedSection,
  type ParseWorker,
  type PoolOutcome,
} from '../../markdown/index';
import type { EditorContext, EditorFeature, FeatureFactory } from '../core/feature';
import { blockIndexAt, blockStarts } from '../core/block-starts';
import { blockWindowKey, type BlockWindow } from '../layout/block-windowing';
import { holdScrollPosition } from '../layout/scroll-anchor';
import { revealPosition } from '../layout/reveal-position';
import { PendingSections, type PendingEntry } from './pending-sections';
import { ReplaceBlocksStep } from './replace-blocks-step';

/**
 * Meta of the transactions that put parsed blocks in place of source placeholders. They change the
 * document's form, not its text: no undo step, and the document is not marked as edited.
 */
export const SECTIONS_PARSED = 'sectionsParsed';

/** Parse workers at most, besides the one kept for what the user looks at: the page keeps a core,
 *  and more workers would mostly wait for the page to put their results in place. */
export const MAX_PARSE_WORKERS = 6;
/** Time one slice may spend finishing parsed units into blocks before the page gets the thread back. */
const FINISH_SLICE_MS = 10;
/** Finished units wait this long at least to be put in place together: each transaction costs the
 *  view an update and the page a layout of every top-level block, so many units go in one, and the
 *  page spends about a fifth of its time on them at most. Units near the viewport or holding the
 *  caret go in at once. */
const PLACE_INTERVAL_MS = 100;
const PLACE_SHARE = 0.5;
/** Blocks put in place by one transaction at most (beyond its first unit): every new top-level block
 *  costs the page style, layout and a view of its own, about a tenth of a millisecond together. */
const PLACE_MAX_BLOCKS = 800;
/** Without workers, the time one idle slice of page-side parsing may take: what the browser says is
 *  idle, within these bounds. */
const SLICE_MIN_MS = 8;
const SLICE_MAX_MS = 40;

/** Performance entries of the background parsing, for the profiler, the benchmark and the tests. */
export const SECTION_MEASURES = {
  /** A unit parsed on the page's thread (no workers here). */
  pageParse: 'sections:parse-on-page',
  /** A unit's syntax tree received from a worker. */
  workerParse: 'sections:parse-in-worker',
  /** Parsed units put in place by one transaction. */
  place: 'sections:place',
} as const;

/** How parse workers are made, and how many (tests). */
export interface SectionsOptions {
  /** Null: parse on the page's thread only. */
  createWorker?: (() => ParseWorker) | null;
  workers?: number;
}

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

const now = () => performance.now();

function measure(name: string, start: number): void {
  performance.measure(name, { start, end: now() });
}

/** The rendered window as positions (the viewport and a margin around it), or null. */
function windowRange(view: EditorView): { from: number; to: number; middle: number } | null {
  const win = blockWindowKey.getState(view.state);
  const doc = view.state.doc;
  if (!win || doc.childCount === 0) return null;
  const starts = blockStarts(doc);
  const last = doc.childCount - 1;
  const first = Math.min(last, Math.max(0, win.from));
  const end = Math.min(last, Math.max(first, win.to));
  return {
    from: starts[first],
    to: starts[end] + doc.child(end).nodeSize,
    middle: starts[Math.floor((first + end) / 2)],
  };
}

interface Placed {
  entry: PendingEntry;
  index: number;
  expanded: ExpandedSection;
}

/**
 * Long documents open with their far parts as source placeholders. Parse workers parse them, those
 * near the viewport first (one worker is kept for the placeholder holding the caret and those in the
 * rendered window, so that these never wait behind the others), and the page finishes their trees
 * into blocks in short slices and puts many units in place per transaction. Nothing waits for it: an
 * unparsed placeholder is saved from the text as read, and one that cannot be parsed, or outlasts
 * its deadline, stays source text. Where workers cannot run the page parses them itself when idle.
 */
export function sectionsFeatureWith(options: SectionsOptions): FeatureFactory {
  return (ctx) => sectionsFeatureOf(ctx, options);
}

export const sectionsFeature: FeatureFactory = (ctx) => sectionsFeatureOf(ctx, {});

function sectionsFeatureOf(ctx: EditorContext, options: SectionsOptions): EditorFeature {
  let index: PendingSections | null = null;
  let pool: ParsePool<PendingEntry> | null = null;
  let workTimer: ReturnType<typeof setTimeout> | null = null;
  let idle: IdleHandle | null = null;
  let stopped = false;
  let lastPlaced = -Infinity;
  let placeInterval = PLACE_INTERVAL_MS;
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

  const indexOf = (view: EditorView): PendingSections => {
    if (!index) index = new PendingSections(view.state.doc);
    else index.sync(view.state.doc);
    return index;
  };

  /** The pending placeholder holding the selection's head, if any. */
  const caretEntry = (view: EditorView, pending: PendingSections): PendingEntry | null => {
    const head = view.state.selection.head;
    return pending.overlapping(head, head)[0] ?? null;
  };

  /** What the user looks at: the caret's placeholder, then those in the rendered window. */
  const urgentEntries = (view: EditorView, pending: PendingSections): PendingEntry[] => {
    const range = windowRange(view);
    const inWindow = range ? pending.overlapping(range.from, range.to) : [];
    const caret = caretEntry(view, pending);
    return caret && !inWindow.includes(caret) ? [caret, ...inWindow] : inWindow;
  };

  const workersUsable = () => pool !== null && pool.unavailable === null;

  const scheduleWork = (delay = 0) => {
    if (workTimer === null && !stopped) workTimer = setTimeout(work, delay);
  };

  const scheduleIdle = () => {
    if (!idle && !stopped) idle = whenIdle(pageSlice);
  };

  // ---- the workers' side ----

  const source = {
    next: (urgent: boolean): { key: PendingEntry; text: string } | null => {
      const view = live();
      if (!view) return null;
      const pending = indexOf(view);
      for (;;) {
        let entry: PendingEntry | null;
        if (urgent) entry = urgentEntries(view, pending).find((e) => e.state === 'waiting') ?? null;
        else {
          const caret = caretEntry(view, pending);
          entry =
            caret?.state === 'waiting'
              ? caret
              : pending.nearest(windowRange(view)?.middle ?? 0, 'waiting');
        }
        if (!entry) return null;
        const text = pendingSectionText(entry.node);
        if (text === null || text.length > UNIT_PARSE_LIMIT_CHARS) {
          // Too long to finish on the page in one go: it stays source text, as it always has.
          abandonSection(entry.node);
          pending.remove(entry);
          continue;
        }
        pending.mark(entry, 'parsing');
        return { key: entry, text };
      }
    },
    waiting: () => {
      const view = live();
      return view ? indexOf(view).count('waiting') : 0;
    },
    done: (entry: PendingEntry, outcome: PoolOutcome) => {
      if (!live() || !index) return;
      if (outcome.ok) {
        performance.measure(SECTION_MEASURES.workerParse, {
          start: now() - outcome.elapsedMs,
          end: now(),
        });
      }
      if (!entry.indexed) {
        // Its placeholder left the document meanwhile; the baseline still holds it, and a save
        // would otherwise parse it.
        if (outcome.ok && isPendingSection(entry.node))
          expandParsedSection(entry.node, outcome.tree);
        return;
      }
      if (outcome.ok) {
        index.mark(entry, 'parsed', { tree: outcome.tree });
        scheduleWork();
      } else {
        // Too slow or unparseable: source text for good, and the rest goes on.
        abandonSection(entry.node);
        index.remove(entry);
      }
    },
    unavailable: (message: string) => {
      console.warn(`long documents are parsed on the page's thread: ${message}`);
      for (const entry of index?.all() ?? []) {
        if (entry.state === 'parsing') index!.mark(entry, 'waiting');
      }
      scheduleIdle();
    },
  };

  // ---- putting parsed units in place ----

  /** Each entry's block index in the current document; null when the index went wrong. */
  const locate = (view: EditorView, entries: PendingEntry[]): Map<PendingEntry, number> | null => {
    const doc = view.state.doc;
    const starts = blockStarts(doc);
    const out = new Map<PendingEntry, number>();
    for (const entry of entries) {
      const i = blockIndexAt(doc, entry.pos);
      if (starts[i] !== entry.pos || doc.child(i) !== entry.node) return null;
      out.set(entry, i);
    }
    return out;
  };

  /**
   * Puts finished units into the document and the baseline in one transaction, keeping the caret
   * at its place of the text and what the user sees where it is. False when the index had lost
   * track of the document.
   */
  const place = (view: EditorView, entries: PendingEntry[]): boolean => {
    const started = now();
    const located = locate(view, entries);
    if (!located) return false;
    const placed: Placed[] = [];
    for (const entry of entries) {
      index!.remove(entry);
      // Nothing else takes a placeholder that the document holds; this only keeps the baseline and
      // the document from ever parting.
      if (isPendingSection(entry.node))
        placed.push({ entry, index: located.get(entry)!, expanded: entry.finished! });
    }
    if (placed.length === 0) return true;
    const state = view.state;
    const tr = state.tr;
    const ranges = placed.map((p) => ({
      from: p.entry.pos,
      to: p.entry.pos + p.entry.node.nodeSize,
    }));
    const stepped = tr.maybeStep(
      new ReplaceBlocksStep(
        placed.map((p, k) => ({ ...ranges[k], content: Fragment.from(p.expanded.blocks) })),
      ),
    );
    if (stepped.failed) return false;
    // The baseline takes the same blocks as the document, in the same transaction.
    for (const p of placed) placeSection(p.entry.node, p.expanded);
    const win = blockWindowKey.getState(state);
    if (win) tr.setMeta(blockWindowKey, shiftedWindow(win, placed));
    const head = state.selection.head;
    const holding = placed.find(
      (p) => p.entry.pos < head && head < p.entry.pos + p.entry.node.nodeSize,
    );
    if (holding) {
      const pos = caretAfter(holding, head, tr);
      if (pos !== null) tr.setSelection(Selection.near(tr.doc.resolve(pos)));
    }
    tr.setMeta('addToHistory', false).setMeta(SECTIONS_PARSED, true);
    const restore = holdScrollPosition(view, ranges);
    ctx.dispatch(tr);
    if (view.state.doc === tr.doc) restore(tr.mapping);
    lastPlaced = now();
    placeInterval = Math.max(PLACE_INTERVAL_MS, (lastPlaced - started) / PLACE_SHARE);
    measure(SECTION_MEASURES.place, started);
    return true;
  };

  /** Makes the blocks of `entry` from its tree, or parses it here when it holds none. */
  const finish = (pending: PendingSections, entry: PendingEntry): void => {
    const started = now();
    const finished = finishSection(entry.node, entry.tree ?? undefined);
    if (!entry.tree) measure(SECTION_MEASURES.pageParse, started);
    if (finished) pending.mark(entry, 'finished', { finished });
    else pending.remove(entry);
  };

  /** Places finished units, those nearest the viewport first, up to `maxBlocks` blocks; rebuilds a
   *  lost index. */
  const placeFinished = (view: EditorView, pending: PendingSections, maxBlocks: number) => {
    const finished = pending.inState('finished');
    const middle = windowRange(view)?.middle ?? 0;
    finished.sort((a, b) => Math.abs(a.pos - middle) - Math.abs(b.pos - middle));
    const chosen: PendingEntry[] = [];
    let blocks = 0;
    for (const entry of finished) {
      if (chosen.length && blocks + entry.finished!.blocks.length > maxBlocks) break;
      chosen.push(entry);
      blocks += entry.finished!.blocks.length;
    }
    // Positions went wrong (a change the index could not follow): find them again.
    if (!place(view, chosen)) index = new PendingSections(view.state.doc);
  };

  /**
   * One slice of the page's part: either the finished units put in place (at once when the user
   * looks at one, else every so often), or parsed units finished into blocks, the caret's and those
   * nearest the viewport first.
   */
  function work() {
    workTimer = null;
    const view = live();
    if (!view) return;
    if (view.composing || ctx.composition.composing) {
      scheduleWork(50);
      return;
    }
    const pending = indexOf(view);
    const urgent = urgentEntries(view, pending);
    const finished = pending.count('finished');
    const due =
      finished > 0 &&
      (urgent.some((e) => e.state === 'finished') ||
        now() - lastPlaced >= placeInterval ||
        finished === pending.size);
    if (due) placeFinished(view, pending, PLACE_MAX_BLOCKS);
    else {
      const started = now();
      const first = urgent.filter((e) => e.state === 'parsed');
      for (const entry of first) finish(pending, entry);
      const middle = windowRange(view)?.middle ?? 0;
      while (now() - started < FINISH_SLICE_MS) {
        const entry = pending.nearest(middle, 'parsed');
        if (!entry) break;
        finish(pending, entry);
      }
    }
    next(view);
  }

  /** Schedules the next slice while there is something for the page to do. */
  function next(view: EditorView) {
    const pending = indexOf(view);
    if (pending.count('parsed') > 0) scheduleWork();
    else if (pending.count('finished') > 0)
      scheduleWork(Math.max(0, lastPlaced + placeInterval - now()));
    pool?.wake();
  }

  // Without workers: the page parses placeholders itself when idle, the caret's and those nearest
  // the viewport first.
  function pageSlice(idleMs: number) {
    idle = null;
    const view = live();
    if (!view) return;
    if (view.composing || ctx.composition.composing) {
      scheduleIdle();
      return;
    }
    const budget = Math.min(SLICE_MAX_MS, Math.max(SLICE_MIN_MS, idleMs));
    const pending = indexOf(view);
    const started = now();
    while (now() - started < budget) {
      const caret = caretEntry(view, pending);
      const entry =
        caret?.state === 'waiting'
          ? caret
          : pending.nearest(windowRange(view)?.middle ?? 0, 'waiting');
      if (!entry) break;
      finish(pending, entry);
    }
    if (pending.count('finished') > 0) placeFinished(view, pending, Infinity);
    if (indexOf(view).count('waiting') > 0) scheduleIdle();
  }

  const start = (view: EditorView) => {
    if (indexOf(view).size === 0) return;
    if (createWorker && !pool) {
      pool = new ParsePool<PendingEntry>(
        {
          size: options.workers ?? poolSize(navigator.hardwareConcurrency, MAX_PARSE_WORKERS),
          reserved: 1,
          createWorker,
        },
        source,
      );
    }
    if (workersUsable()) pool!.wake();
    else scheduleIdle();
  };

  const resume = () => {
    const view = live();
    if (view) start(view);
  };

  // The caret put into a placeholder (a click, a jump to a heading) or the rendered window moved
  // over one (scrolling) has it parsed first.
  const watch = new Plugin({
    view: () => ({
      update(view, prev) {
        if (!index || stopped || index.size === 0) return;
        const moved =
          !prev.selection.eq(view.state.selection) ||
          blockWindowKey.getState(prev) !== blockWindowKey.getState(view.state);
        if (!moved) return;
        if (workersUsable()) {
          pool!.wake();
          if (urgentEntries(view, indexOf(view)).some((e) => e.state !== 'waiting')) scheduleWork();
        } else if (!pool || pool.unavailable) scheduleIdle();
      },
    }),
  });

  return {
    name: 'sections',
    plugins: () => [{ slot: 'sections', plugin: watch }],
    mount: (view) => start(view),
    afterApply: (tr: Transaction) => {
      if (!index) return;
      index.map(tr);
      // Placeholders may have come back (an undone edit of one): look for them once it settles.
      if (index.needsSync) setTimeout(resume, 0);
    },
    destroy: () => {
      stopped = true;
      pool?.destroy();
      pool = null;
      idle?.cancel();
      idle = null;
      if (workTimer !== null) clearTimeout(workTimer);
      workTimer = null;
    },
  };
}

/** Where the caret at `head`, inside the placeholder of `holding`, goes in its parsed blocks: the same
 *  line of the text, and the same column of the line's text. */
function caretAfter(holding: Placed, head: number, tr: Transaction): number | null {
  const { entry, expanded } = holding;
  const caret = caretInSource(entry.node, head - entry.pos - 1);
  const line = expanded.startLine + caret.line;
  const k = blockOfLine(expanded, line);
  const first = blockIndexAt(tr.doc, tr.mapping.map(entry.pos, -1));
  return revealPosition(
    tr.doc,
    first + k,
    Math.max(0, line - expanded.spans[k].startLine),
    Math.max(0, caret.column - linePrefixLength(caret.text)),
    caret.text,
  );
}

/** Line (from 0), column and text of the line at `offset` in a placeholder's text. */
function caretInSource(
  node: PMNode,
  offset: number,
): { line: number; column: number; text: string } {
  const text = node.textContent;
  const at = Math.max(0, Math.min(offset, text.length));
  let line = 0;
  for (let i = text.indexOf('\n'); i >= 0 && i < at; i = text.indexOf('\n', i + 1)) line++;
  const start = text.lastIndexOf('\n', at - 1) + 1;
  let end = text.indexOf('\n', at);
  if (end < 0) end = text.length;
  return { line, column: at - start, text: text.slice(start, end) };
}

/** The block of an expanded unit that holds source line `line` (or the next one after it). */
function blockOfLine(expanded: ExpandedSection, line: number): number {
  const k = expanded.spans.findIndex((span) => span.endLine >= line);
  return k < 0 ? expanded.spans.length - 1 : k;
}

/** The rendered window after `placed` units (by their block index before) became their blocks: the
 *  same blocks stay rendered, and a unit inside it is rendered whole. */
function shiftedWindow(win: BlockWindow, placed: readonly Placed[]): BlockWindow {
  let { from, to, pinned } = win;
  for (const p of placed) {
    const added = p.expanded.blocks.length - 1;
    if (p.index < win.from) {
      from += added;
      to += added;
    } else if (p.index <= win.to) to += added;
    if (pinned !== null && win.pinned !== null && p.index < win.pinned) pinned += added;
  }
  return { from, to, pinned };
}
