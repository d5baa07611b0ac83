import type { Node as PMNode } from 'prosemirror-model';
import type { EditorState } from 'prosemirror-state';

/**
 * Indices of the top-level blocks covered by the selection. A non-empty
 * selection ends in the block of the position just before its end, so a
 * selection that stops at the start of a block does not include it.
 */
export function selectedTopLevelBlocks(state: EditorState): { from: number; to: number } | null {
  const { doc, selection } = state;
  if (doc.childCount === 0) return null;
  const clamp = (i: number) => Math.min(doc.childCount - 1, Math.max(0, i));
  const from = clamp(doc.resolve(selection.from).index(0));
  const endPos = selection.empty ? selection.to : Math.max(selection.from, selection.to - 1);
  const to = clamp(doc.resolve(endPos).index(0));
  return { from, to: Math.max(from, to) };
}

/** Document position at which top-level block `index` starts. */
export function topLevelBlockStart(doc: PMNode, index: number): number {
  let pos = 0;
  for (let i = 0; i < index && i < doc.childCount; i++) pos += doc.child(i).nodeSize;
  return pos;
}
