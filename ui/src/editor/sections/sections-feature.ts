import type { Node as PMNode } from 'prosemirror-model';
import type { EditorView } from 'prosemirror-view';
import { expandSection, isPendingSection, SLICE_INDEX_CHARS } from '../../markdown/index';
import type { FeatureFactory } from '../core/feature';
import { blockWindowKey } from '../layout/block-windowing';

/**
 * Meta of the transactions that put parsed blocks in place of source placeholders. They change the
 * document's form, not its text: no undo step, and the document is not marked as edited.
 */
export const SECTIONS_PARSED = 'sectionsParsed';

/** Time one slice of background parsing may take before the page gets the thread back: what the
 *  browser says is idle, within these bounds (a slice stays well below a noticeable pause). */
const SLICE_MIN_MS = 8;
const SLICE_MAX_MS = 40;
/** Blocks around the rendered window whose placeholders are parsed first. */
const NEAR_BLOCKS = 40;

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

/** Indices of pending placeholders, those near the rendered window first. */
function pendingOrder(view: EditorView): number[] {
  const doc = view.state.doc;
  const win = blockWindowKey.getState(view.state);
  const centre = win ? Math.floor((win.from + win.to) / 2) : 0;
  const near: number[] = [];
  const rest: number[] = [];
  doc.forEach((node, _, index) => {
    if (!isPendingSection(node)) return;
    (Math.abs(index - centre) <= NEAR_BLOCKS ? near : rest).push(index);
  });
  near.sort((a, b) => Math.abs(a - centre) - Math.abs(b - centre));
  return near.concat(rest);
}

/**
 * Long documents open with their far parts as source placeholders; this parses them when the page is
 * idle, those near the viewport first, and puts the blocks in their place. Nothing waits for it: an
 * unparsed placeholder is saved from the text as read, and one that cannot be parsed stays source text.
 */
export const sectionsFeature: FeatureFactory = (ctx) => {
  let task: IdleHandle | null = null;
  let stopped = false;

  const schedule = () => {
    if (!task && !stopped) task = whenIdle(slice);
  };

  const slice = (idleMs: number) => {
    const budget = Math.min(SLICE_MAX_MS, Math.max(SLICE_MIN_MS, idleMs));
    task = null;
    const view = ctx.view();
    if (!view || !ctx.alive()) return;
    if (view.composing || ctx.composition.composing) {
      schedule();
      return;
    }
    const order = pendingOrder(view);
    if (order.length === 0) return;
    const start = performance.now();
    const done: { index: number; blocks: PMNode[] }[] = [];
    for (const index of order) {
      // A placeholder whose references wait for other units' definitions reads a bounded part of
      // them and stays pending; the next slices go on with them.
      const blocks = expandSection(view.state.doc.child(index), SLICE_INDEX_CHARS);
      if (blocks) done.push({ index, blocks });
      if (performance.now() - start >= budget) break;
    }
    if (done.length) {
      const doc = view.state.doc;
      const starts: number[] = [];
      doc.forEach((_, offset, index) => (starts[index] = offset));
      const tr = view.state.tr;
      // From the end backwards, so that earlier positions stay valid.
      done.sort((a, b) => b.index - a.index);
      for (const { index, blocks } of done) {
        const from = starts[index];
        tr.replaceWith(from, from + doc.child(index).nodeSize, blocks);
      }
      tr.setMeta('addToHistory', false).setMeta(SECTIONS_PARSED, true);
      ctx.dispatch(tr);
    }
    schedule();
  };

  return {
    name: 'sections',
    mount: () => schedule(),
    destroy: () => {
      stopped = true;
      task?.cancel();
      task = null;
    },
  };
};
