import { setBlockType } from 'prosemirror-commands';
import type { Node as PMNode } from 'prosemirror-model';
import { TextSelection, type Command, type EditorState } from 'prosemirror-state';
import { nodes } from '../core/schema-types';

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

const lineBreakText = (node: PMNode) => (node.type === nodes.hardBreak ? '\n' : '');

/**
 * Toggles code: a code block goes back to paragraphs; a selection across
 * several top-level text blocks becomes one code block of the selected
 * text; otherwise the text block becomes a code block.
 */
export const codeBlockCommand: Command = (state, dispatch) => {
  if (codeBlockToParagraphs(state, dispatch)) return true;
  const { $from, $to, from, to } = state.selection;
  const spansBlocks =
    $from.depth === 1 &&
    $to.depth === 1 &&
    $from.parent.isTextblock &&
    $to.parent.isTextblock &&
    $from.index(0) !== $to.index(0);
  if (!spansBlocks)
    return setBlockType(nodes.codeBlock, { lang: null, meta: null })(state, dispatch);
  if (dispatch) {
    const code = state.doc
      .textBetween(from, to, '\n', lineBreakText)
      .replace(/^\n+/, '')
      .replace(/\n+$/, '');
    const start = $from.before(1);
    const end = $to.after(1);
    const before = $from.parent.cut(0, $from.parentOffset);
    const after = $to.parent.cut($to.parentOffset);
    const replacement: PMNode[] = [];
    if (before.content.size > 0) replacement.push(nodes.paragraph.create(null, before.content));
    const codeStart = start + replacement.reduce((n, b) => n + b.nodeSize, 0);
    replacement.push(
      nodes.codeBlock.create({ lang: null, meta: null }, code ? state.schema.text(code) : null),
    );
    if (after.content.size > 0) replacement.push(nodes.paragraph.create(null, after.content));
    const tr = state.tr.replaceWith(start, end, replacement);
    tr.setSelection(TextSelection.create(tr.doc, codeStart + 1));
    dispatch(tr.scrollIntoView());
  }
  return true;
};
