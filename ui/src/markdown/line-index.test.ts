// Normalised line numbering and the mapping between caret anchors and source positions.
import { describe, expect, test } from 'vitest';
import {
  caretToSourcePosition,
  detectMarkdownStyle,
  linePrefixLength,
  markdownToDocument,
  NormalizedLineIndex,
  sourcePositionToBlock,
  textKey,
} from './index';

const style = detectMarkdownStyle('');
const body =
  '# Title\n\n> quoted\n> more\n\n```js\nconst a = 1;\nlet b;\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\n- one\n- [x] two 中文\n';
const doc = markdownToDocument(body);
const index = new NormalizedLineIndex(style);
const entries = index.blockIndex(doc, 3);

describe('NormalizedLineIndex', () => {
  test('blocks start after the front matter, one blank line apart', () => {
    expect(entries.map((e) => [e.startLine, e.lines.length, e.kind])).toEqual([
      [4, 1, 'other'],
      [6, 2, 'other'],
      [9, 4, 'codeBlock'],
      [14, 4, 'table'],
      [19, 2, 'other'],
    ]);
    expect(index.totalLines(doc, 3)).toBe(20);
    expect(index.totalLines(markdownToDocument(''), 2)).toBe(3);
    expect(index.linesOf(doc.child(0))).toBe(index.linesOf(doc.child(0)));
  });
});

describe('line prefixes and keys', () => {
  test.each([
    ['# Title', 2],
    ['> > quoted', 4],
    ['   - [x] task', 9],
    ['12. item', 4],
    ['| a | b |', 2],
    ['\tcode', 1],
    ['plain', 0],
    ['####### seven', 0],
  ])('%j has a prefix of %i', (line, length) => {
    expect(linePrefixLength(line)).toBe(length);
  });

  test('keys drop whitespace and Markdown punctuation', () => {
    expect(textKey(' **a** `b` [c](d) #e > f | g \\ h / i: j. k-l ')).toBe('abcdefghijkl');
  });
});

describe('caret and source positions', () => {
  test.each([
    [
      'heading text',
      { blockIndex: 0, lineInBlock: 0, colInBlock: 3, lineText: 'Tit' },
      { line: 4, column: 6 },
    ],
    [
      'second quote line found by its text',
      { blockIndex: 1, lineInBlock: 0, colInBlock: 2, lineText: 'mo' },
      { line: 6, column: 5 },
    ],
    [
      'quote line matched by key',
      { blockIndex: 1, lineInBlock: 0, colInBlock: 4, lineText: 'more' },
      { line: 7, column: 7 },
    ],
    [
      'code line after the fence',
      { blockIndex: 2, lineInBlock: 1, colInBlock: 3, lineText: 'let' },
      { line: 11, column: 4 },
    ],
    [
      'code line clamped to the block',
      { blockIndex: 2, lineInBlock: 9, colInBlock: 0, lineText: '' },
      { line: 12, column: 1 },
    ],
    [
      'table header row',
      { blockIndex: 3, lineInBlock: 0, colInBlock: 1, lineText: 'a' },
      { line: 14, column: 4 },
    ],
    [
      'table body row skips the delimiter row',
      { blockIndex: 3, lineInBlock: 1, colInBlock: 0, lineText: '' },
      { line: 16, column: 3 },
    ],
    [
      'task item, column in code points',
      { blockIndex: 4, lineInBlock: 1, colInBlock: 6, lineText: 'two 中文' },
      { line: 20, column: 13 },
    ],
    [
      'column clamped to the visible line',
      { blockIndex: 0, lineInBlock: 0, colInBlock: 99, lineText: 'Title' },
      { line: 4, column: 8 },
    ],
  ])('%s', (_, anchor, position) => {
    expect(caretToSourcePosition(anchor, entries)).toEqual(position);
  });

  test('an anchor outside the index has no position', () => {
    expect(
      caretToSourcePosition(
        { blockIndex: 9, lineInBlock: 0, colInBlock: 0, lineText: '' },
        entries,
      ),
    ).toBeNull();
  });

  test.each([
    [
      'before the first block',
      { line: 1, column: 1 },
      { blockIndex: 0, lineInBlock: 0, columnInBlock: 0, lineText: 'Title' },
    ],
    [
      'inside a heading',
      { line: 4, column: 5 },
      { blockIndex: 0, lineInBlock: 0, columnInBlock: 2, lineText: 'Title' },
    ],
    [
      'the blank line after a block',
      { line: 5, column: 1 },
      { blockIndex: 0, lineInBlock: 0, columnInBlock: 0, lineText: 'Title' },
    ],
    [
      'a code line',
      { line: 11, column: 3 },
      { blockIndex: 2, lineInBlock: 1, columnInBlock: 2, lineText: 'let b;' },
    ],
    [
      'the opening fence',
      { line: 9, column: 9 },
      { blockIndex: 2, lineInBlock: 0, columnInBlock: 5, lineText: '```js' },
    ],
    [
      'a table body row',
      { line: 17, column: 4 },
      { blockIndex: 3, lineInBlock: 2, columnInBlock: 1, lineText: '3 | 4 |' },
    ],
    [
      'past the end',
      { line: 99, column: 99 },
      { blockIndex: 4, lineInBlock: 1, columnInBlock: 6, lineText: 'two 中文' },
    ],
  ])('%s', (_, position, block) => {
    expect(sourcePositionToBlock(entries, position)).toEqual(block);
  });

  test('without blocks there is no position', () => {
    expect(sourcePositionToBlock([], { line: 1, column: 1 })).toBeNull();
  });
});
