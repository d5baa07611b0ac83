import type { Node as PMNode } from 'prosemirror-model';
import { TextSelection, type Command, type EditorState } from 'prosemirror-state';
import { nodes } from '../core/schema-types';

export interface TableSize {
  rows?: number;
  columns?: number;
}

/** Position right after the top-level block that holds the selection head. */
function afterCurrentTopLevelBlock(state: EditorState): number {
  const $head = state.selection.$head;
  if ($head.depth === 0) {
    const index = Math.min($head.index(0), state.doc.childCount - 1);
    let pos = 0;
    for (let i = 0; i <= index; i++) pos += state.doc.child(i).nodeSize;
    return pos;
  }
  return $head.after(1);
}

function dimension(value: unknown, fallback: number): number {
  const n = typeof value === 'number' && Number.isFinite(value) ? Math.trunc(value) : fallback;
  return Math.max(1, n);
}

/** An empty table with a header row. */
export function emptyTable(rows: number, columns: number): PMNode {
  const cell = (type: typeof nodes.tableCell) => type.create(null, nodes.paragraph.create());
  const row = (type: typeof nodes.tableCell) =>
    nodes.tableRow.create(
      null,
      Array.from({ length: columns }, () => cell(type)),
    );
  const body = Array.from({ length: rows - 1 }, () => row(nodes.tableCell));
  return nodes.table.create(null, [row(nodes.tableHeader), ...body]);
}

/** Inserts a rows × columns table after the current top-level block, caret in the first cell. */
export function tableCommand(size: TableSize = {}): Command {
  return (state, dispatch) => {
    const rows = dimension(size.rows, 2);
    const columns = dimension(size.columns, 2);
    if (dispatch) {
      const pos = afterCurrentTopLevelBlock(state);
      const tr = state.tr.insert(pos, emptyTable(rows, columns));
      // table, row, cell, paragraph
      tr.setSelection(TextSelection.create(tr.doc, pos + 4));
      dispatch(tr.scrollIntoView());
    }
    return true;
  };
}

/** Inserts a horizontal rule and an empty paragraph after the current block. */
export const ruleCommand: Command = (state, dispatch) => {
  if (dispatch) {
    const pos = afterCurrentTopLevelBlock(state);
    const tr = state.tr.insert(pos, [nodes.horizontalRule.create(), nodes.paragraph.create()]);
    tr.setSelection(TextSelection.create(tr.doc, pos + 2));
    dispatch(tr.scrollIntoView());
  }
  return true;
};
