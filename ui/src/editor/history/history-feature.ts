import { closeHistory, history, redo, undo } from 'prosemirror-history';
import type { FeatureFactory } from '../core/feature';
import { UndoGrouping } from './undo-grouping';

export const HISTORY_DEPTH = 400;

/** Undo and redo, grouped by words and changes rather than by time. */
export const historyFeature: FeatureFactory = (ctx) => {
  const grouping = new UndoGrouping();
  const scrolled = (command: typeof undo) => () => {
    const view = ctx.view();
    return view ? command(view.state, (tr) => view.dispatch(tr.scrollIntoView())) : false;
  };
  return {
    name: 'history',
    plugins: () => [
      { slot: 'history', plugin: history({ depth: HISTORY_DEPTH, newGroupDelay: Infinity }) },
    ],
    beforeApply(tr) {
      if (grouping.startsGroup(tr)) closeHistory(tr);
    },
    afterApply: (tr) => grouping.observe(tr),
    handle: () => ({ undo: scrolled(undo), redo: scrolled(redo) }),
  };
};
