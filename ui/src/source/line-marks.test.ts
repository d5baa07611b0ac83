import { expect, test } from 'vitest';
import { findLineRanges } from './line-marks';

test.each([
  ['no hits', [], -1, []],
  [
    'separate hits keep their lines, sorted',
    [
      { fromLine: 7, toLine: 7 },
      { fromLine: 2, toLine: 3 },
    ],
    0,
    [
      { from: 2, to: 3, active: false },
      { from: 7, to: 7, active: true },
    ],
  ],
  [
    'overlapping hits merge, active if any is',
    [
      { fromLine: 2, toLine: 4 },
      { fromLine: 4, toLine: 5 },
      { fromLine: 3, toLine: 3 },
      { fromLine: 9, toLine: 9 },
    ],
    2,
    [
      { from: 2, to: 5, active: true },
      { from: 9, to: 9, active: false },
    ],
  ],
  [
    'adjacent lines stay apart',
    [
      { fromLine: 1, toLine: 1 },
      { fromLine: 2, toLine: 2 },
    ],
    1,
    [
      { from: 1, to: 1, active: false },
      { from: 2, to: 2, active: true },
    ],
  ],
])('find line ranges: %s', (_name, hits, active, expected) => {
  expect(findLineRanges(hits, active)).toEqual(expected);
});
