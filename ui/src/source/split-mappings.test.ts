import { describe, expect, test } from 'vitest';
import {
  detectMarkdownStyle,
  frontMatterLineCount,
  markdownToDocument,
  NormalizedLineIndex,
  splitFrontMatter,
  type BlockIndexEntry,
} from '../markdown/index';
import {
  ScrollEcho,
  blockAtLine,
  richSelectionToLines,
  richToSourcePosition,
  scrollRichToSource,
  scrollSourceToRich,
  sourceSelectionToBlocks,
  sourceToRichPosition,
  sourceTopLine,
  type BlockBox,
} from './split-mappings';

// A file with four lines of front matter; its body is what the source pane shows.
const file = [
  '---',
  'title: T',
  'tags: [a]',
  '---',
  '# Heading',
  '',
  '- one',
  '- two',
  '  - nested',
  '',
  '```js',
  'const a = 1;',
  'let b;',
  '```',
  '',
  '| a | b |',
  '|---|---|',
  '| 1 | 2 |',
  '',
  '> quoted',
  '> more',
  '',
  'Last paragraph.',
  '',
].join('\n');

const draft = splitFrontMatter(file);
const FM = frontMatterLineCount(draft.frontmatter);
const entries: BlockIndexEntry[] = new NormalizedLineIndex(detectMarkdownStyle(file)).blockIndex(
  markdownToDocument(draft.body),
  FM,
);

test('the fixture lays out as the source pane shows it', () => {
  expect(FM).toBe(4);
  // Body line = normalised line − FM; this body is already in normalised form.
  expect(entries.map((e) => [e.startLine - FM, e.lines.length, e.kind])).toEqual([
    [1, 1, 'other'],
    [3, 3, 'other'],
    [7, 4, 'codeBlock'],
    [12, 3, 'table'],
    [16, 2, 'other'],
    [19, 1, 'other'],
  ]);
});

describe('source caret to rich block', () => {
  test.each([
    [
      'heading text',
      1,
      5,
      { blockIndex: 0, lineInBlock: 0, columnInBlock: 2, lineText: 'Heading' },
    ],
    [
      'blank line after a block belongs to it',
      2,
      1,
      { blockIndex: 0, lineInBlock: 0, columnInBlock: 0, lineText: 'Heading' },
    ],
    [
      'second list item',
      4,
      4,
      { blockIndex: 1, lineInBlock: 1, columnInBlock: 1, lineText: 'two' },
    ],
    [
      'nested item, prefix of indentation and marker',
      5,
      7,
      { blockIndex: 1, lineInBlock: 2, columnInBlock: 2, lineText: 'nested' },
    ],
    ['opening fence', 7, 3, { blockIndex: 2, lineInBlock: 0, columnInBlock: 2, lineText: '```js' }],
    [
      'first code line',
      8,
      7,
      { blockIndex: 2, lineInBlock: 0, columnInBlock: 6, lineText: 'const a = 1;' },
    ],
    [
      'second code line',
      9,
      1,
      { blockIndex: 2, lineInBlock: 1, columnInBlock: 0, lineText: 'let b;' },
    ],
    [
      'table header row',
      12,
      4,
      { blockIndex: 3, lineInBlock: 0, columnInBlock: 1, lineText: 'a | b |' },
    ],
    [
      'table delimiter row maps to the header',
      13,
      1,
      { blockIndex: 3, lineInBlock: 0, columnInBlock: 0, lineText: '- | - |' },
    ],
    [
      'table body row skips the delimiter row',
      14,
      4,
      { blockIndex: 3, lineInBlock: 1, columnInBlock: 1, lineText: '1 | 2 |' },
    ],
    [
      'quote second line',
      17,
      5,
      { blockIndex: 4, lineInBlock: 1, columnInBlock: 2, lineText: 'more' },
    ],
    [
      'column past the line end is clamped',
      19,
      99,
      { blockIndex: 5, lineInBlock: 0, columnInBlock: 15, lineText: 'Last paragraph.' },
    ],
    [
      'line past the end stays in the last block',
      40,
      1,
      { blockIndex: 5, lineInBlock: 0, columnInBlock: 0, lineText: 'Last paragraph.' },
    ],
  ])('%s (line %i, column %i)', (_name, line, column, expected) => {
    expect(sourceToRichPosition(entries, { line, column }, FM)).toEqual(expected);
  });

  test('source line 1 maps to the first block at normalised line FM + 1', () => {
    expect(entries[0].startLine).toBe(5);
    expect(sourceToRichPosition(entries, { line: 1, column: 1 }, FM)?.blockIndex).toBe(0);
  });

  test('without blocks there is nothing to reveal', () => {
    expect(sourceToRichPosition([], { line: 1, column: 1 }, 0)).toBeNull();
  });
});

describe('rich caret to source position', () => {
  const caretIn = (block: number, lineOffset: number, column: number) => ({
    caret: { line: entries[block].startLine + lineOffset, column },
    caretBlockIndex: block,
  });
  test.each([
    [
      'caret block on screen: the caret, less the front matter',
      caretIn(2, 1, 4),
      { from: 1, to: 3 },
      { line: 8, column: 4 },
    ],
    [
      'caret block above the screen: first visible block start',
      caretIn(0, 0, 3),
      { from: 3, to: 5 },
      { line: 12, column: 1 },
    ],
    [
      'caret block below the screen: first visible block start',
      caretIn(5, 0, 3),
      { from: 1, to: 2 },
      { line: 3, column: 1 },
    ],
    ['no visible blocks: the caret', caretIn(4, 1, 2), null, { line: 17, column: 2 }],
    [
      'no caret: first visible block',
      { caret: null, caretBlockIndex: null },
      { from: 4, to: 5 },
      { line: 16, column: 1 },
    ],
    ['no caret, nothing visible', { caret: null, caretBlockIndex: null }, null, null],
  ])('%s', (_name, rich, visible, expected) => {
    expect(richToSourcePosition(entries, rich, visible, FM)).toEqual(expected);
  });

  test('a line inside the front matter is raised to line 1', () => {
    expect(
      richToSourcePosition(
        entries,
        { caret: { line: 2, column: 1 }, caretBlockIndex: 0 },
        null,
        FM,
      ),
    ).toEqual({ line: 1, column: 1 });
  });
});

describe('selection mirrors', () => {
  test.each([
    ['one line of one block', 3, 3, { from: 1, to: 1 }],
    ['across three blocks', 4, 13, { from: 1, to: 3 }],
    ['from the blank line after a block', 2, 8, { from: 0, to: 2 }],
    ['everything', 1, 19, { from: 0, to: 5 }],
    ['past the end', 18, 60, { from: 4, to: 5 }],
  ])('source lines: %s', (_name, startLine, endLine, expected) => {
    expect(sourceSelectionToBlocks(entries, { startLine, endLine }, FM)).toEqual(expected);
  });

  test('a source line before the first block gives no highlight', () => {
    const shifted = entries.map((e) => ({ ...e, startLine: e.startLine + 2 }));
    expect(sourceSelectionToBlocks(shifted, { startLine: 1, endLine: 1 }, FM)).toBeNull();
    expect(sourceSelectionToBlocks(shifted, { startLine: 1, endLine: 9 }, FM)).toBeNull();
  });

  test.each([
    ['heading', { from: 0, to: 0 }, { startLine: 1, endLine: 1 }],
    ['list through table', { from: 1, to: 3 }, { startLine: 3, endLine: 14 }],
    ['reversed range', { from: 4, to: 2 }, { startLine: 7, endLine: 17 }],
    ['code block with its fences', { from: 2, to: 2 }, { startLine: 7, endLine: 10 }],
  ])('rich blocks: %s', (_name, blocks, expected) => {
    expect(richSelectionToLines(entries, blocks, FM)).toEqual(expected);
  });

  test('a block missing from the index gives no highlight', () => {
    expect(richSelectionToLines(entries, { from: 2, to: 9 }, FM)).toBeNull();
  });

  test('the block at a line is the last one starting at or before it', () => {
    const starts = entries.map((e) => e.startLine);
    for (let line = 1; line < 30; line++) {
      const expected = starts.filter((s) => s <= line).length - 1;
      expect(blockAtLine(entries, line)).toBe(expected < 0 ? null : expected);
    }
  });
});

describe('synchronised scrolling', () => {
  const geometry = { topPadding: 18, lineHeight: 20 };
  // Rich blocks stacked 100 px apart, each 80 px high.
  const box = (i: number): BlockBox | null =>
    i < entries.length ? { top: i * 100, height: 80 } : null;
  const source = (scrollTop: number) => ({ scrollTop, scrollHeight: 2000, clientHeight: 400 });
  const rich = (scrollTop: number) => ({ scrollTop, scrollHeight: 1000, clientHeight: 400 });
  const topOfLine = (bodyLine: number) =>
    geometry.topPadding + (bodyLine - 1) * geometry.lineHeight;

  test('the top source line counts from the padding, fractional, plus the front matter', () => {
    expect(sourceTopLine(0, geometry, FM)).toBe(1 + FM);
    expect(sourceTopLine(topOfLine(8) + 10, geometry, FM)).toBe(8.5 + FM);
    expect(sourceTopLine(30, { topPadding: 8, lineHeight: 0 }, 0)).toBe(2);
  });

  test.each([
    ['top of the heading', topOfLine(1), 0],
    ['middle of the four-line code block', topOfLine(9), 200 + 0.5 * 80],
    ['the table delimiter row', topOfLine(13), 300 + (1 / 3) * 80],
    ['quote start', topOfLine(16), 400],
  ])('source to rich: %s', (_name, sourceTop, richTop) => {
    expect(scrollSourceToRich(entries, source(sourceTop), geometry, rich(0), box, FM)).toBeCloseTo(
      richTop,
    );
  });

  test('source to rich is clamped to the rich range and falls back to the same share', () => {
    const shortRich = { scrollTop: 0, scrollHeight: 800, clientHeight: 400 };
    expect(scrollSourceToRich(entries, source(topOfLine(19)), geometry, rich(0), box, FM)).toBe(
      500,
    );
    expect(scrollSourceToRich(entries, source(topOfLine(19)), geometry, shortRich, box, FM)).toBe(
      400,
    );
    expect(scrollSourceToRich(entries, source(800), geometry, rich(0), () => null, FM)).toBeCloseTo(
      300,
    );
    expect(scrollSourceToRich([], source(0), geometry, rich(0), box, FM)).toBe(0);
  });

  test.each([
    ['block 2 at its top', 200, 2, topOfLine(7)],
    ['halfway into the code block', 240, 2, topOfLine(9)],
    ['into the gap below a block counts as its end', 290, 2, topOfLine(11)],
    ['first block', 0, 0, topOfLine(1)],
  ])('rich to source: %s', (_name, richTop, first, sourceTop) => {
    expect(
      scrollRichToSource(entries, rich(richTop), first, box, source(0), geometry, FM),
    ).toBeCloseTo(sourceTop);
  });

  test('rich to source falls back to the same share of the range and clamps', () => {
    expect(scrollRichToSource(entries, rich(300), null, box, source(0), geometry, FM)).toBeCloseTo(
      800,
    );
    const zeroHeight = () => ({ top: 0, height: 0 });
    expect(scrollRichToSource(entries, rich(50), 0, zeroHeight, source(0), geometry, FM)).toBe(
      geometry.topPadding,
    );
    expect(
      scrollRichToSource(
        entries,
        rich(0),
        5,
        box,
        { scrollTop: 0, scrollHeight: 300, clientHeight: 200 },
        geometry,
        FM,
      ),
    ).toBe(100);
  });

  test('an echo is recognised once, within 1 px and 250 ms', () => {
    let now = 1000;
    const echo = new ScrollEcho(() => now);
    expect(echo.isEcho(10)).toBe(false);
    echo.record(100);
    expect(echo.isEcho(105)).toBe(false);
    expect(echo.isEcho(100.8)).toBe(true);
    expect(echo.isEcho(100)).toBe(false);
    echo.record(50);
    now += 251;
    expect(echo.isEcho(50)).toBe(false);
    expect(ScrollEcho.worthApplying(10, 10.5)).toBe(false);
    expect(ScrollEcho.worthApplying(10, 10.6)).toBe(true);
  });
});
