import { describe, expect, test } from 'vitest';
import {
  displayPath,
  formatSize,
  isDroppableDocument,
  isMarkdownPath,
  isPlainTextPath,
  isTextOpenable,
  parentFolder,
  samePath,
} from './paths';

describe('path classes', () => {
  test.each([
    ['notes.md', true, true, true],
    ['NOTES.MARKDOWN', true, true, true],
    ['a.mkd', true, true, true],
    ['log.txt', false, true, true],
    ['server.log', false, false, true],
    ['Makefile', false, false, true],
    ['.env.local', false, false, true],
    ['.md', false, false, false],
    ['photo.png', false, false, false],
    ['C:\\docs\\readme.MD', true, true, true],
  ])('%s: markdown %s, droppable %s, text-openable %s', (path, markdown, droppable, text) => {
    expect(isMarkdownPath(path)).toBe(markdown);
    expect(isPlainTextPath(path)).toBe(!markdown);
    expect(isDroppableDocument(path)).toBe(droppable);
    expect(isTextOpenable(path)).toBe(text);
  });

  test('an untitled document is never plain text', () => {
    expect(isPlainTextPath(null)).toBe(false);
  });
});

describe('path texts', () => {
  test.each([
    ['\\\\?\\C:\\Docs\\A.md', 'c:/docs/a.md', true],
    ['/home/u/a.md/', '/home/u/a.md', true],
    ['/home/u/a.md', '/home/u/b.md', false],
  ])('%s and %s are the same file: %s', (a, b, same) => {
    expect(samePath(a, b)).toBe(same);
  });

  test.each([
    ['\\\\?\\C:\\docs\\a.md', 'C:\\docs\\a.md'],
    ['\\\\?\\UNC\\server\\share\\a.md', '\\\\server\\share\\a.md'],
    ['/home/a.md', '/home/a.md'],
  ])('display path of %s is %s', (path, shown) => {
    expect(displayPath(path)).toBe(shown);
  });

  test.each([
    ['/home/u/a.md', '/home/u'],
    ['/a.md', '/'],
    ['C:\\a.md', 'C:\\'],
    ['a.md', ''],
    ['docs/a.md', 'docs'],
  ])('parent of %s is %s', (path, parent) => {
    expect(parentFolder(path)).toBe(parent);
  });

  test.each([
    [-1, '0 B'],
    [Number.NaN, '0 B'],
    [0, '0 B'],
    [1023, '1023 B'],
    [1536, '1.5 KB'],
    [25 * 1048576, '25.0 MB'],
    [100 * 1048576, '100 MB'],
    [3 * 1024 ** 4, '3.0 TB'],
  ])('%s bytes are %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});
