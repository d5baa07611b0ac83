import type { Command, EditorState } from 'prosemirror-state';
import { marks } from '../core/schema-types';

/** Asks the user for a link address; null when cancelled. */
export type LinkPrompt = (title: string, initial: string) => string | null;

const DIRECT_ADDRESS = /^(https?:\/\/|mailto:|tel:)\S+$/i;

/** The contiguous linked run inside the text block around the selection, if any. */
function linkedRun(state: EditorState): { from: number; to: number } | null {
  const { $from, $to, empty } = state.selection;
  if (!$from.parent.isTextblock || !$from.sameParent($to)) return null;
  const parent = $from.parent;
  const start = $from.start();
  const linked: boolean[] = [];
  parent.forEach((child) => {
    const isLinked = marks.link.isInSet(child.marks) !== undefined;
    for (let i = 0; i < child.nodeSize; i++) linked.push(isLinked);
  });
  const at = $from.parentOffset;
  let from: number;
  let to: number;
  if (empty) {
    // The caret touches a link on either side of it.
    if (linked[at]) from = at;
    else if (at > 0 && linked[at - 1]) from = at - 1;
    else return null;
    to = from + 1;
  } else {
    const end = $to.parentOffset;
    from = linked.indexOf(true, at);
    if (from < 0 || from >= end) return null;
    to = end;
    while (!linked[to - 1]) to--;
  }
  while (from > 0 && linked[from - 1]) from--;
  while (to < linked.length && linked[to]) to++;
  return { from: start + from, to: start + to };
}

/**
 * Removes the link around the selection, links a selected address to
 * itself, or asks for the address to link the selection to.
 */
export function linkCommand(prompt: LinkPrompt, promptTitle: string): Command {
  return (state, dispatch) => {
    const run = linkedRun(state);
    if (run) {
      if (dispatch) dispatch(state.tr.removeMark(run.from, run.to, marks.link));
      return true;
    }
    const { from, to, empty } = state.selection;
    if (empty) return false;
    const selected = state.doc.textBetween(from, to, ' ').trim();
    if (DIRECT_ADDRESS.test(selected)) {
      if (dispatch)
        dispatch(state.tr.addMark(from, to, marks.link.create({ href: selected, title: null })));
      return true;
    }
    if (!dispatch) return true;
    const answer = prompt(promptTitle, 'https://');
    if (answer === null) return false;
    const href = answer.trim();
    if (href === '') {
      dispatch(state.tr.removeMark(from, to, marks.link));
      return true;
    }
    dispatch(state.tr.addMark(from, to, marks.link.create({ href, title: null })));
    return true;
  };
}
