import { expect, test } from 'vitest';
import { MemoryStorage } from '../host-adapter/memory-storage.test-support';
import type { DirEntry, ScannedFile } from '../host-adapter/types';
import { activeHeading, outlineRows, type OutlineItem } from './outline-rows';
import {
  clampWidth,
  COLLAPSED_KEY,
  readCollapsed,
  readShowAll,
  readWidth,
  SHOW_ALL_KEY,
  WIDTH_KEY,
  writeCollapsed,
  writeWidth,
} from './sidebar-prefs';
import { foldersBelowRoot, matchFileNames, rootName, visibleEntries } from './tree-paths';

test('widths are clamped to 200…520 and to half the window', () => {
  const cases: [number, number | undefined, number][] = [
    [900, undefined, 520],
    [900, 600, 300],
    [250.6, undefined, 251],
    [10, undefined, 200],
    [300, 300, 200], // half the window is below the minimum
    [NaN, 1000, 280],
    [Infinity, undefined, 280],
  ];
  for (const [value, windowWidth, expected] of cases) {
    expect(clampWidth(value, windowWidth), `${value} in ${windowWidth}`).toBe(expected);
  }
});

test('stored preferences fall back to their defaults', () => {
  const cases: [string | null, number][] = [
    [null, 280],
    ['900', 520],
    ['abc', 280],
    ['', 280],
    ['240', 240],
  ];
  for (const [stored, width] of cases) {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem(WIDTH_KEY, stored);
    expect(readWidth(storage), String(stored)).toBe(width);
  }
  const storage = new MemoryStorage();
  expect([readCollapsed(storage), readShowAll(storage)]).toEqual([false, false]);
  for (const [text, collapsed] of [
    ['1', true],
    ['true', true],
    ['0', false],
    ['yes', false],
  ] as const) {
    storage.setItem(COLLAPSED_KEY, text);
    expect(readCollapsed(storage), text).toBe(collapsed);
  }
  storage.setItem(SHOW_ALL_KEY, '1');
  expect(readShowAll(storage)).toBe(true);

  const refusing = new MemoryStorage(true);
  expect(() => {
    writeWidth(refusing, 300);
    writeCollapsed(refusing, true);
  }).not.toThrow();
  const throwing = {
    getItem: (): string | null => {
      throw new Error('denied');
    },
    setItem: () => {},
  };
  expect(readWidth(throwing)).toBe(280);
});

test('the outline tree nests by level and hides the children of collapsed headings', () => {
  const items: OutlineItem[] = [
    { level: 1, text: 'A', blockIndex: 0 },
    { level: 2, text: 'A.1', blockIndex: 2 },
    { level: 3, text: 'A.1.a', blockIndex: 3 },
    { level: 2, text: 'A.2', blockIndex: 5 },
    { level: 9, text: 'deep', blockIndex: 6 }, // limited to 6
    { level: 1, text: 'B', blockIndex: 8 },
  ];
  const shape = (collapsed: number[]) =>
    outlineRows(items, new Set(collapsed)).map(
      (row) => `${row.item.text}:${row.depth}${row.hasChildren ? (row.collapsed ? '+' : '-') : ''}`,
    );
  expect(shape([])).toEqual(['A:0-', 'A.1:1-', 'A.1.a:2', 'A.2:1-', 'deep:2', 'B:0']);
  expect(shape([2])).toEqual(['A:0-', 'A.1:1+', 'A.2:1-', 'deep:2', 'B:0']);
  expect(shape([0, 2])).toEqual(['A:0+', 'B:0']);
  expect(shape([8, 3])).toEqual(['A:0-', 'A.1:1-', 'A.1.a:2', 'A.2:1-', 'deep:2', 'B:0']);

  expect(activeHeading(items, 4)).toBe(3);
  expect(activeHeading(items, 100)).toBe(8);
  expect(activeHeading(items, null)).toBe(0);
  expect(activeHeading(items.slice(1), 1)).toBeNull();
});

test('the tree keeps folders, drops tool folders, and shows other files only with show-all', () => {
  const entry = (name: string, isDir: boolean, hasMd = false): DirEntry => ({
    name,
    path: `/r/${name}`,
    isDir,
    hasMd,
  });
  const entries = [
    entry('images', true),
    entry('dist', true),
    entry('Dist', true),
    entry('a.md', false, true),
    entry('b.png', false),
    entry('dist', false),
  ];
  const names = (showAll: boolean) => visibleEntries(entries, showAll).map((e) => e.name);
  expect(names(false)).toEqual(['images', 'Dist', 'a.md']);
  expect(names(true)).toEqual(['images', 'Dist', 'a.md', 'b.png', 'dist']);
});

test('paths inside the root give the folders between; others give nothing', () => {
  const cases: [string, string, string[] | null][] = [
    ['/notes/a/b/c.md', '/notes', ['a', 'b']],
    ['/notes/c.md', '/notes/', []],
    ['/notes-old/c.md', '/notes', null],
    ['/notes', '/notes', null],
    ['C:\\notes\\x\\y.md', 'C:\\notes', ['x']],
    ['docs/guide.md', '', ['docs']],
    ['/abs.md', '', null],
  ];
  for (const [path, root, folders] of cases) {
    expect(foldersBelowRoot(path, root), `${path} in ${root}`).toEqual(folders);
  }
  expect(rootName('/home/me/notes/')).toBe('notes');
  expect(rootName('C:\\Users\\me')).toBe('me');
});

test('file-name results sort by score, then depth, then name, with their folder trail', () => {
  const file = (path: string, depth: number): ScannedFile => ({
    name: path.slice(path.lastIndexOf('/') + 1),
    path: `/r/${path}`,
    depth,
  });
  const files = [
    file('deep/er/readme.md', 3),
    file('readme.md', 1),
    file('x/Readme.md', 2),
    file('zz/dr.md', 2),
    file('other.md', 1),
  ];
  const results = matchFileNames(files, 'rd', '/r');
  expect(results.map((r) => [r.file.path, r.trail])).toEqual([
    ['/r/readme.md', ''],
    ['/r/x/Readme.md', 'x'],
    ['/r/deep/er/readme.md', 'deep / er'],
    ['/r/zz/dr.md', 'zz'],
    ['/r/other.md', ''],
  ]);
});
