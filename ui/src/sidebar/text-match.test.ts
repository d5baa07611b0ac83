import { describe, expect, test } from 'vitest';
import { fuzzyMatch, splitByRanges, substringMatch } from './text-match';

describe('fuzzyMatch', () => {
  test('scores runs, word starts and position', () => {
    const cases: [string, string, number | null, [number, number][] | null][] = [
      [
        'rd',
        'readme.md',
        4.67,
        [
          [0, 1],
          [3, 4],
        ],
      ],
      [
        'rd',
        'dr.md',
        1 - 0.05 + 1 - 1.5 * 2 - 0.2 - 0.02 * 5,
        [
          [1, 2],
          [4, 5],
        ],
      ],
      ['mdx', 'readme.md', null, null],
      ['read', 'readme.md', 1 + 6 + 1 + 4 - 0.05 + 1 + 4 - 0.1 + 1 + 4 - 0.15 - 0.18, [[0, 4]]],
      [
        'RM',
        'readme.md',
        1 + 6 - 1.5 * 3 + 1 - 0.2 - 0.18,
        [
          [0, 1],
          [4, 5],
        ],
      ],
      ['longer than the name', 'a.md', null, null],
      ['  ', 'a.md', null, null],
      ['g', 'notes/日记-gap.md', 1 + 6 - 0.05 * 9 - 0.02 * 15, [[9, 10]]],
    ];
    for (const [query, text, score, ranges] of cases) {
      const got = fuzzyMatch(query, text);
      if (score === null) {
        expect(got, `${query} in ${text}`).toBeNull();
        continue;
      }
      expect(got?.score, `${query} in ${text}`).toBeCloseTo(score, 6);
      expect(got?.ranges).toEqual(ranges);
    }
  });
});

describe('substringMatch', () => {
  test('finds every non-overlapping occurrence ignoring case; the score prefers early hits', () => {
    expect(substringMatch('aa', 'AAA aa')).toEqual({
      score: -0,
      ranges: [
        [0, 2],
        [4, 6],
      ],
    });
    expect(substringMatch(' 章节 ', '第一章节')).toEqual({ score: -2, ranges: [[2, 4]] });
    expect(substringMatch('x', 'abc')).toBeNull();
    expect(substringMatch(' ', 'abc')).toBeNull();
  });
});

test('splitByRanges marks the hit pieces and keeps the rest', () => {
  expect(
    splitByRanges('readme.md', [
      [0, 1],
      [3, 4],
    ]),
  ).toEqual([
    { text: 'r', hit: true },
    { text: 'ea', hit: false },
    { text: 'd', hit: true },
    { text: 'me.md', hit: false },
  ]);
  // Host hit offsets are not clamped to the text.
  expect(splitByRanges('abc', [[2, 9]])).toEqual([
    { text: 'ab', hit: false },
    { text: 'c', hit: true },
  ]);
});
