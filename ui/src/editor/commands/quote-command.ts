import { wrapIn } from 'prosemirror-commands';
import type { Command } from 'prosemirror-state';
import { liftTarget } from 'prosemirror-transform';
import { nodes } from '../schema-types';

/** Lifts the selection out of the blockquote around it, or wraps the selected blocks in one. */
export const quoteCommand: Command = (state, dispatch) => {
  const { $from, $to } = state.selection;
  const range = $from.blockRange($to, (node) => node.type === nodes.blockquote);
  if (range) {
    const target = liftTarget(range);
    if (target === null) return false;
    if (dispatch) dispatch(state.tr.lift(range, target).scrollIntoView());
    return true;
  }
  return wrapIn(nodes.blockquote)(state, dispatch);
};
