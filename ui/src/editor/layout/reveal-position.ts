import type { Node as PMNode } from 'prosemirror-model';
import { nodes } from '../core/schema-types';
import { topLevelBlockStart } from '../core/top-level-blocks';

const KEY_DROPPED = /[\s`*_~[\]()#>|\\/:.-]/g;

/** A line's comparison key: its text without whitespace and Markdown punctuation. */
export function lineKey(text: string): string {
  return text.replace(KEY_DROPPED, '');
}

function keysMatch(a: string, b: string): boolean {
  return a !== '' && b !== '' && (a.startsWith(b) || b.startsWith(a));
}

/** Document position `column` code points into `text` starting at `pos`. */
function advance(pos: number, text: string, column: number): number {
  const points = [...text].slice(0, Math.max(0, column));
  return pos + points.join('').length;
}

interface TextBlock {
  node: PMNode;
  pos: number; // position of the block's content start
}

function textBlocksOf(block: PMNode, blockPos: number): TextBlock[] {
  if (block.isTextblock) return [{ node: block, pos: blockPos + 1 }];
  const out: TextBlock[] = [];
  block.descendants((node, pos) => {
    if (node.isTextblock) {
      out.push({ node, pos: blockPos + 1 + pos + 1 });
      return false;
    }
    return true;
  });
  return out;
}

/** Position of `column` on line `line` of a text block, lines split at hard breaks. */
function positionInTextBlock(tb: TextBlock, line: number, column: number): number {
  const text = tb.node.textBetween(0, tb.node.content.size, undefined, '\n');
  const lines = text.split('\n');
  const l = Math.min(Math.max(0, line), lines.length - 1);
  let offset = 0;
  for (let i = 0; i < l; i++) offset += lines[i].length + 1;
  const col = Math.min(Math.max(0, column), [...lines[l]].length);
  return advance(tb.pos + offset, lines[l], col);
}

/**
 * The caret position for a place described by block, line, column and the
 * line's text (as reported by the source side), or null without that block.
 */
export function revealPosition(
  doc: PMNode,
  index: number,
  line: number,
  column: number,
  lineText: string,
): number | null {
  if (index < 0 || index >= doc.childCount) return null;
  const block = doc.child(index);
  const blockPos = topLevelBlockStart(doc, index);
  if (block.type === nodes.codeBlock) {
    return positionInTextBlock({ node: block, pos: blockPos + 1 }, line, column);
  }
  if (block.type === nodes.table) {
    const r = Math.min(Math.max(0, line), block.childCount - 1);
    let pos = blockPos + 1;
    for (let i = 0; i < r; i++) pos += block.child(i).nodeSize;
    const row = block.child(r);
    if (row.childCount === 0) return pos + 1;
    const cellPara = row.child(0).firstChild!;
    return positionInTextBlock({ node: cellPara, pos: pos + 3 }, 0, column);
  }
  const textBlocks = textBlocksOf(block, blockPos);
  if (textBlocks.length === 0) return blockPos;
  const key = lineKey(lineText);
  const clamped = Math.min(Math.max(0, line), textBlocks.length - 1);
  let target = clamped;
  let lineInTarget = textBlocks.length === 1 ? line : 0;
  if ([...key].length >= 3) {
    const matching = (tb: TextBlock) =>
      tb.node
        .textBetween(0, tb.node.content.size, undefined, '\n')
        .split('\n')
        .findIndex((l) => keysMatch(lineKey(l), key));
    let found = -1;
    for (let i = clamped; i < textBlocks.length && found < 0; i++)
      if (matching(textBlocks[i]) >= 0) found = i;
    for (let i = clamped - 1; i >= 0 && found < 0; i--) if (matching(textBlocks[i]) >= 0) found = i;
    if (found >= 0) {
      target = found;
      lineInTarget = matching(textBlocks[found]);
    }
  }
  return positionInTextBlock(textBlocks[target], lineInTarget, column);
}
