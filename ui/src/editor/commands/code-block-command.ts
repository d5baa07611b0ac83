import { setBlockType } from 'prosemirror-commands';
import type { Node as PMNode } from 'prosemirror-model';
import { TextSelection, type Command } from 'prosemirror-state';
import { nodes } from '../schema-types';
import { codeBlockToParagraphs } from './code-block-text';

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
