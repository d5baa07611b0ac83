import { describe, expect, test } from 'vitest';
import {
  BrowserContentSearch,
  firstMatch,
  type SearchSource,
  type SearchTiming,
} from './browser-search';
import type { SearchBatch } from './types';

/** Runs slices by hand on a fake clock; reading a file costs `msPerFile`. */
function steppedTiming(msPerFile: number) {
  let clock = 0;
  const queue: Array<() => void> = [];
  const timing: SearchTiming = {
    now: () => clock,
    schedule: (task) => queue.push(task),
  };
  return {
    timing,
    source(files: Record<string, string>): SearchSource {
      return {
        paths: () => Object.keys(files),
        content: (path) => {
          clock += msPerFile;
          return files[path];
        },
      };
    },
    runAll() {
      while (queue.length) queue.shift()!();
    },
    step() {
      queue.shift()?.();
    },
    pending: () => queue.length,
  };
}

function run(files: Record<string, string>, query: string, caseSensitive = false, root = '') {
  const stepper = steppedTiming(0);
  const search = new BrowserContentSearch(stepper.source(files), stepper.timing);
  const batches: SearchBatch[] = [];
  search.subscribe((batch) => batches.push(batch));
  search.start(7, root, query, caseSensitive);
  stepper.runAll();
  return batches;
}

describe('matching one file', () => {
  test('a text on two lines reports only the first, with 1-based line and column', () => {
    const match = firstMatch(
      'a.md',
      'intro\r\nsee Zarvel here\nZarvel again',
      Array.from('zarvel'),
      false,
    );
    expect(match).toEqual({
      path: 'a.md',
      line: 2,
      column: 5,
      text: 'see Zarvel here',
      hitStart: 4,
      hitEnd: 10,
    });
  });

  test('case-sensitive search skips a differently cased line', () => {
    expect(firstMatch('a.md', 'zarvel\nZarvel', Array.from('Zarvel'), true)?.line).toBe(2);
  });

  test('positions count code points, so an emoji is one character', () => {
    const match = firstMatch('a.md', '🙂 澄页', Array.from('澄页'), true)!;
    expect([match.column, match.hitStart, match.hitEnd]).toEqual([3, 2, 4]);
  });

  test('a hit in a 1000-character line gives a 400-character excerpt framed on both cut sides', () => {
    const line = 'a'.repeat(500) + 'NEEDLE' + 'b'.repeat(494);
    const match = firstMatch('a.md', line, Array.from('needle'), false)!;
    expect(match.column).toBe(501);
    expect(Array.from(match.text)).toHaveLength(402);
    expect(match.text.startsWith('…a')).toBe(true);
    expect(match.text.endsWith('b…')).toBe(true);
    expect(match.text.slice(match.hitStart, match.hitEnd)).toBe('NEEDLE');
    expect(match.hitStart).toBe(81);
  });

  test.each<[string, number, boolean, boolean, number]>([
    ['near the start: no leading mark', 10, false, true, 10],
    ['near the end: the window ends at the line end', 990, true, false, 391],
  ])('a hit %s', (_name, at, leading, trailing, hitStart) => {
    const line = 'x'.repeat(at) + 'Q' + 'x'.repeat(999 - at);
    const match = firstMatch('a.md', line, ['q'], false)!;
    expect(match.text.startsWith('…')).toBe(leading);
    expect(match.text.endsWith('…')).toBe(trailing);
    expect(match.hitStart).toBe(hitStart);
    expect(match.text[match.hitStart]).toBe('Q');
  });

  test('a line of exactly 400 characters is shown whole', () => {
    const line = 'k'.repeat(399) + 'Z';
    expect(firstMatch('a.md', line, ['z'], false)!.text).toBe(line);
  });
});

describe('the streaming search', () => {
  test('scans only text documents under the root, in code-unit order, one batch when quick', () => {
    const batches = run(
      {
        'notes/b.md': 'term',
        'notes/A.txt': 'TERM',
        'notes/c.png': 'term',
        'notes/d.mdown': 'nothing',
        'other.md': 'term',
      },
      '  Term ',
      false,
      '/notes/',
    );
    expect(batches).toEqual([
      {
        id: 7,
        matches: [
          expect.objectContaining({ path: 'notes/A.txt' }),
          expect.objectContaining({ path: 'notes/b.md' }),
        ],
        scanned: 3,
        done: true,
        truncated: false,
      },
    ]);
  });

  test('an empty needle starts nothing and sends no batch', () => {
    expect(run({ 'a.md': 'x' }, '   ')).toEqual([]);
  });

  test('a scan stops at 1000 matches with truncated set', () => {
    const files: Record<string, string> = {};
    for (let index = 0; index < 1005; index++)
      files[`f${String(index).padStart(4, '0')}.md`] = 'hit';
    const batches = run(files, 'hit');
    const last = batches[batches.length - 1];
    expect(batches.flatMap((batch) => batch.matches)).toHaveLength(1000);
    expect(last).toMatchObject({ done: true, truncated: true, scanned: 1000 });
  });

  test('slices yield after 12 ms and report only the matches of their own slice', () => {
    const stepper = steppedTiming(5);
    const search = new BrowserContentSearch(
      stepper.source({ 'a.md': 'x', 'b.md': 'x', 'c.md': 'x', 'd.md': 'x', 'e.md': 'no' }),
      stepper.timing,
    );
    const batches: SearchBatch[] = [];
    search.subscribe((batch) => batches.push(batch));
    search.start(1, '', 'x', true);
    stepper.runAll();
    // Each file takes 5 ms, so a slice ends once its third file has taken it past 12 ms.
    expect(batches.map((batch) => [batch.matches.length, batch.scanned, batch.done])).toEqual([
      [3, 3, false],
      [1, 5, true],
    ]);
  });

  test('cancelling, or starting a newer search, stops the older scan silently', () => {
    const stepper = steppedTiming(20);
    const search = new BrowserContentSearch(
      stepper.source({ 'a.md': 'x', 'b.md': 'x', 'c.md': 'x' }),
      stepper.timing,
    );
    const batches: SearchBatch[] = [];
    search.subscribe((batch) => batches.push(batch));

    search.start(1, '', 'x', false);
    stepper.step();
    search.cancel();
    stepper.runAll();
    expect(batches.map((batch) => [batch.id, batch.done])).toEqual([[1, false]]);

    search.start(2, '', 'x', false);
    stepper.step();
    search.start(3, '', 'x', false);
    stepper.runAll();
    expect(batches.filter((batch) => batch.id === 2)).toHaveLength(1);
    expect(batches.filter((batch) => batch.id === 3).at(-1)).toMatchObject({
      done: true,
      scanned: 3,
    });
  });
});
