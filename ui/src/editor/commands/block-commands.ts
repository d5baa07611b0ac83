import { setBlockType, wrapIn } from 'prosemirror-commands';
import type { Command, EditorState } from 'prosemirror-state';
import { liftTarget } from 'prosemirror-transform';
import { nodes } from '../core/schema-types';
import { codeBlockToParagraphs } from './code-block';

/** True when every text block touched by the selection is a heading of `level`. */
function allHeadingsOf(state: EditorState, level: number): boolean {
  const { from, to } = state.selection;
  let found = false;
  let all = true;
  state.doc.nodesBetween(from, to, (node) => {
    if (!node.isTextblock) return true;
    found = true;
    if (node.type !== nodes.heading || node.attrs.level !== level) all = false;
    return false;
  });
  return found && all;
}

/** Heading of `level`, or back to a paragraph when it already is one. */
export function headingCommand(level: number): Command {
  return (state, dispatch) => {
    if (allHeadingsOf(state, level)) return setBlockType(nodes.paragraph)(state, dispatch);
    return setBlockType(nodes.heading, { level })(state, dispatch);
  };
}

export const paragraphCommand: Command = (state, dispatch) =>
  codeBlockToParagraphs(state, dispatch) || setBlockType(nodes.paragraph)(state, dispatch);

/** Removes every mark in the selection and makes its text blocks paragraphs. */
export const clearFormattingCommand: Command = (state, dispatch) => {
  const { from, to, empty, $from } = state.selection;
  const tr = state.tr;
  let changed = false;
  if (!empty) {
    tr.removeMark(from, to);
    changed = tr.docChanged;
  } else if ((state.storedMarks ?? $from.marks()).length > 0) {
    tr.setStoredMarks([]);
    changed = true;
  }
  state.doc.nodesBetween(from, to, (node, pos) => {
    if (!node.isTextblock) return true;
    if (node.type !== nodes.paragraph) {
      tr.setBlockType(tr.mapping.map(pos), tr.mapping.map(pos + node.nodeSize), nodes.paragraph);
      changed = true;
    }
    return false;
  });
  if (!changed) return false;
  if (dispatch) dispatch(tr.scrollIntoView());
  return true;
};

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
