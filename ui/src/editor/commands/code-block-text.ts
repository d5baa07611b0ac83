import type { Node as PMNode } from 'prosemirror-model';
import { TextSelection, type Command, type EditorState } from 'prosemirror-state';
import { nodes } from '../schema-types';

/** The code block around a selection that stays inside it, with its position. */
export function codeBlockAround(state: EditorState): { node: PMNode; pos: number } | null {
  const { $from, $to } = state.selection;
  if ($from.parent.type !== nodes.codeBlock || !$from.sameParent($to)) return null;
  return { node: $from.parent, pos: $from.before() };
}

/** Turns the code block holding the selection into one paragraph per line, caret at the start. */
export const codeBlockToParagraphs: Command = (state, dispatch) => {
  const found = codeBlockAround(state);
  if (!found) return false;
  if (dispatch) {
    const lines = found.node.textContent.split('\n');
    const paragraphs = lines.map((line) =>
      nodes.paragraph.create(null, line === '' ? null : state.schema.text(line)),
    );
    const tr = state.tr.replaceWith(found.pos, found.pos + found.node.nodeSize, paragraphs);
    tr.setSelection(TextSelection.create(tr.doc, found.pos + 1));
    dispatch(tr.scrollIntoView());
  }
  return true;
};
