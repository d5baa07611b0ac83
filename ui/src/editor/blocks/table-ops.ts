/**
 * Table operations on a matrix of cells: the table is read, edited as rows
 * of {align, content} and rebuilt whole (first row as header cells).
 */
import { Fragment, type Node as PMNode, type Schema } from 'prosemirror-model';

export type Align = 'left' | 'center' | 'right' | null;

export interface Cell {
  align: Align;
  content: Fragment | null;
}

export type Matrix = Cell[][];

export type TableOp =
  | 'insertRowAbove'
  | 'insertRowBelow'
  | 'insertColumnLeft'
  | 'insertColumnRight'
  | 'moveRowUp'
  | 'moveRowDown'
  | 'moveColumnLeft'
  | 'moveColumnRight'
  | 'deleteRow'
  | 'deleteColumn';

export const TABLE_OPS: readonly TableOp[][] = [
  ['insertRowAbove', 'insertRowBelow', 'insertColumnLeft', 'insertColumnRight'],
  ['moveRowUp', 'moveRowDown', 'moveColumnLeft', 'moveColumnRight'],
  ['deleteRow', 'deleteColumn'],
];

export function readMatrix(table: PMNode): Matrix {
  const rows: Matrix = [];
  table.forEach((row) => {
    const cells: Cell[] = [];
    row.forEach((cell) => cells.push({ align: cell.attrs.align ?? null, content: cell.content }));
    rows.push(cells);
  });
  return rows;
}

export const tableWidth = (m: Matrix) => Math.max(0, ...m.map((r) => r.length));

export function buildTable(schema: Schema, table: PMNode, m: Matrix): PMNode {
  const rows = m.map((cells, r) =>
    schema.nodes.tableRow.create(
      null,
      cells.map((cell) =>
        (r === 0 ? schema.nodes.tableHeader : schema.nodes.tableCell).create(
          { align: cell.align },
          cell.content && cell.content.size ? cell.content : schema.nodes.paragraph.create(),
        ),
      ),
    ),
  );
  return table.type.create(table.attrs, rows);
}

const empty = (align: Align = null): Cell => ({ align, content: null });
const headerAlign = (m: Matrix, c: number): Align => m[0]?.[c]?.align ?? null;
const emptyRow = (m: Matrix) =>
  Array.from({ length: tableWidth(m) }, (_, c) => empty(headerAlign(m, c)));

export interface OpResult {
  matrix: Matrix;
  row: number;
  col: number;
}

/** Applies `op` at cell (row, col); null when it cannot apply. */
export function applyTableOp(m0: Matrix, op: TableOp, row: number, col: number): OpResult | null {
  const m = m0.map((r) => [...r]);
  switch (op) {
    case 'insertRowAbove':
    case 'insertRowBelow': {
      const at = op === 'insertRowAbove' ? row : row + 1;
      m.splice(at, 0, emptyRow(m));
      return { matrix: m, row: at, col };
    }
    case 'insertColumnLeft':
    case 'insertColumnRight': {
      const at = op === 'insertColumnLeft' ? col : col + 1;
      for (const r of m) r.splice(Math.min(at, r.length), 0, empty());
      return { matrix: m, row, col: at };
    }
    case 'moveRowUp':
    case 'moveRowDown': {
      const to = op === 'moveRowUp' ? row - 1 : row + 1;
      if (to < 0 || to >= m.length) return null;
      [m[row], m[to]] = [m[to], m[row]];
      return { matrix: m, row: to, col };
    }
    case 'moveColumnLeft':
    case 'moveColumnRight': {
      const to = op === 'moveColumnLeft' ? col - 1 : col + 1;
      if (to < 0 || to >= tableWidth(m)) return null;
      for (const r of m) if (r.length > Math.max(col, to)) [r[col], r[to]] = [r[to], r[col]];
      return { matrix: m, row, col: to };
    }
    case 'deleteRow':
      if (m.length <= 1) return null;
      m.splice(row, 1);
      return { matrix: m, row: Math.min(row, m.length - 1), col };
    case 'deleteColumn':
      if (tableWidth(m) <= 1) return null;
      for (const r of m) if (col < r.length) r.splice(col, 1);
      return { matrix: m, row, col: Math.min(col, tableWidth(m) - 1) };
  }
}

export function resizeMatrix(m0: Matrix, rows: number, cols: number): Matrix {
  const m = m0.slice(0, rows).map((r) => r.slice(0, cols));
  while (m.length < rows) m.push(Array.from({ length: cols }, (_, c) => empty(headerAlign(m0, c))));
  for (const r of m) while (r.length < cols) r.push(empty());
  return m;
}

/** Every cell of column `col` gets `align`; the already set alignment toggles off. */
export function alignColumn(m0: Matrix, col: number, align: Align, current: Align): Matrix {
  const next = current === align ? null : align;
  return m0.map((r) => r.map((cell, c) => (c === col ? { ...cell, align: next } : cell)));
}

/** Document position inside the paragraph of cell (row, col) of a table at `tablePos`. */
export function cellTextPos(table: PMNode, tablePos: number, row: number, col: number): number {
  let pos = tablePos + 1;
  for (let r = 0; r < table.childCount; r++) {
    const tr = table.child(r);
    if (r === Math.min(row, table.childCount - 1)) {
      let inner = pos + 1;
      const c = Math.min(col, tr.childCount - 1);
      for (let i = 0; i < c; i++) inner += tr.child(i).nodeSize;
      return inner + 2;
    }
    pos += tr.nodeSize;
  }
  return tablePos + 1;
}
