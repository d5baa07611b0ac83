import { expect, test } from 'vitest';
import { markdownSchema as schema } from '../../markdown/index';
import {
  alignColumn,
  applyTableOp,
  buildTable,
  readMatrix,
  resizeMatrix,
  type Matrix,
  type TableOp,
} from './table-ops';

function table(rows: string[][]) {
  return schema.nodes.table.create(
    null,
    rows.map((cells, r) =>
      schema.nodes.tableRow.create(
        null,
        cells.map((text) =>
          (r === 0 ? schema.nodes.tableHeader : schema.nodes.tableCell).create(
            null,
            schema.nodes.paragraph.create(null, text ? schema.text(text) : null),
          ),
        ),
      ),
    ),
  );
}

const texts = (m: Matrix) =>
  readMatrix(buildTable(schema, table([['x']]), m)).map((r) =>
    r.map((c) => c.content?.textBetween(0, c.content.size) ?? ''),
  );
const three = () =>
  readMatrix(
    table([
      ['h1', 'h2'],
      ['a', 'b'],
      ['c', 'd'],
    ]),
  );

test.each<[TableOp, number, number, string[][] | null]>([
  [
    'insertRowAbove',
    1,
    0,
    [
      ['h1', 'h2'],
      ['', ''],
      ['a', 'b'],
      ['c', 'd'],
    ],
  ],
  [
    'insertRowBelow',
    2,
    0,
    [
      ['h1', 'h2'],
      ['a', 'b'],
      ['c', 'd'],
      ['', ''],
    ],
  ],
  [
    'insertColumnLeft',
    0,
    0,
    [
      ['', 'h1', 'h2'],
      ['', 'a', 'b'],
      ['', 'c', 'd'],
    ],
  ],
  [
    'insertColumnRight',
    0,
    1,
    [
      ['h1', 'h2', ''],
      ['a', 'b', ''],
      ['c', 'd', ''],
    ],
  ],
  [
    'moveRowUp',
    2,
    0,
    [
      ['h1', 'h2'],
      ['c', 'd'],
      ['a', 'b'],
    ],
  ],
  ['moveRowUp', 0, 0, null],
  ['moveRowDown', 2, 0, null],
  [
    'moveColumnLeft',
    1,
    1,
    [
      ['h2', 'h1'],
      ['b', 'a'],
      ['d', 'c'],
    ],
  ],
  ['moveColumnRight', 1, 1, null],
  [
    'deleteRow',
    0,
    0,
    [
      ['a', 'b'],
      ['c', 'd'],
    ],
  ],
  ['deleteColumn', 1, 0, [['h2'], ['b'], ['d']]],
])('%s at row %i, column %i', (op, row, col, expected) => {
  const result = applyTableOp(three(), op, row, col);
  expect(result && texts(result.matrix)).toEqual(expected);
});

test('the only row and the only column cannot be deleted', () => {
  const one = readMatrix(table([['x']]));
  expect(applyTableOp(one, 'deleteRow', 0, 0)).toBeNull();
  expect(applyTableOp(one, 'deleteColumn', 0, 0)).toBeNull();
});

test('deleting the first row makes the second the header', () => {
  const result = applyTableOp(three(), 'deleteRow', 0, 0)!;
  const rebuilt = buildTable(schema, table([['x']]), result.matrix);
  expect(rebuilt.child(0).child(0).type.name).toBe('tableHeader');
  expect(rebuilt.child(0).textContent).toBe('ab');
});

test('resizing keeps existing cells and fills or cuts from the end', () => {
  const two = readMatrix(
    table([
      ['a', 'b'],
      ['c', 'd'],
    ]),
  );
  expect(texts(resizeMatrix(two, 3, 4))).toEqual([
    ['a', 'b', '', ''],
    ['c', 'd', '', ''],
    ['', '', '', ''],
  ]);
  expect(texts(resizeMatrix(two, 1, 1))).toEqual([['a']]);
});

test('aligning a column twice with the same alignment clears it', () => {
  const once = alignColumn(three(), 1, 'center', null);
  expect(once.map((r) => r[1].align)).toEqual(['center', 'center', 'center']);
  expect(once.map((r) => r[0].align)).toEqual([null, null, null]);
  expect(alignColumn(once, 1, 'center', 'center').map((r) => r[1].align)).toEqual([
    null,
    null,
    null,
  ]);
});
