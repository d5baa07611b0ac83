import type { ResolvedPos } from 'prosemirror-model';
import type { EditorState } from 'prosemirror-state';
import { nodes } from '../core/schema-types';

/** The caret's text block up to the caret, with inline atoms read as line feeds. */
export interface BeforeText {
  text: string;
  /** Document position of offset 0 of `text`. */
  start: number;
  $caret: ResolvedPos;
}

/** The before text of an empty selection in a text block outside code, or null. */
export function beforeText(state: EditorState): BeforeText | null {
  const { selection } = state;
  if (!selection.empty) return null;
  const $caret = selection.$from;
  const parent = $caret.parent;
  if (!parent.isTextblock || parent.type === nodes.codeBlock) return null;
  const text = parent.textBetween(0, $caret.parentOffset, undefined, '\n');
  return { text, start: $caret.start(), $caret };
}

/** Text of a whole text block with inline atoms as line feeds. */
export function blockText(node: import('prosemirror-model').Node): string {
  return node.textBetween(0, node.content.size, undefined, '\n');
}
