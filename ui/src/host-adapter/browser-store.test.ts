import { describe, expect, test } from 'vitest';
import { BROWSER_FS_KEY, BrowserFileStore } from './browser-store';
import { manualClock, MemoryStorage } from './memory-storage.test-support';

const SAMPLE_PATHS = ['demo.md', 'notes/大纲与文件树.md', 'notes/子目录/深层笔记.md', 'todo.md'];

function storeWith(files: Record<string, string>, clock = manualClock()) {
  const storage = new MemoryStorage();
  const value = Object.fromEntries(
    Object.entries(files).map(([path, content]) => [path, { content, mtime: 1000, size: 0 }]),
  );
  storage.setItem(BROWSER_FS_KEY, JSON.stringify(value));
  return { store: new BrowserFileStore(storage, clock.now), storage, clock };
}

function failure(action: () => unknown): Record<string, unknown> {
  try {
    action();
  } catch (error) {
    return { ...(error as object), name: (error as Error).name, message: (error as Error).message };
  }
  throw new Error('expected a failure');
}

describe('seeding', () => {
  test.each<[string, string | null]>([
    ['a missing key', null],
    ['a value that does not parse', '{"demo.md": '],
    ['a value that is not an object', '"demo.md"'],
    ['an array', '[]'],
    ['null', 'null'],
  ])('%s seeds the four samples and writes them back at once', (_name, stored) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem(BROWSER_FS_KEY, stored);
    const clock = manualClock();
    const store = new BrowserFileStore(storage, clock.now);

    expect(store.paths()).toEqual(SAMPLE_PATHS);
    const written = JSON.parse(storage.getItem(BROWSER_FS_KEY)!);
    expect(Object.keys(written)).toEqual(SAMPLE_PATHS);
    for (const record of Object.values<{ content: string; mtime: number; size: number }>(written)) {
      expect(record.mtime).toBe(clock.now());
      expect(record.size).toBe(new TextEncoder().encode(record.content).length);
    }
  });

  test('the demo document exercises the dialect it is meant to show', () => {
    const demo = new BrowserFileStore(new MemoryStorage()).content('demo.md')!;
    expect(demo).toMatch(/^---\ntitle: .+\ntags:\n {2}- zarvel\n {2}- m1\n---\n/);
    for (const construct of [
      /^# /m,
      /\*\*.+\*\*/,
      /\*[^*]+\*/,
      /`[^`]+`/,
      /~~.+~~/,
      /\[.+\]\(https:/,
    ]) {
      expect(demo).toMatch(construct);
    }
    expect(demo).toMatch(/^- .+\n {2}- /m);
    expect(demo).toMatch(/^- \[ \] /m);
    expect(demo).toMatch(/^1\. /m);
    expect(demo).toMatch(/^> /m);
    expect(demo).toMatch(/^```ts\n/m);
    expect(demo).toMatch(/^\| :-+ \| -+: \|$/m);
    expect(demo).toMatch(/^<details>/m);
    expect(demo).toMatch(/输入法/);
  });

  test('a stored store is kept as it is, without seeding', () => {
    const { store } = storeWith({ 'mine.md': '# mine' });
    expect(store.paths()).toEqual(['mine.md']);
    expect(store.read('mine.md')).toEqual({ content: '# mine', mtime: 1000, size: 6 });
  });

  test('a store that cannot be written still works in memory', () => {
    const store = new BrowserFileStore(new MemoryStorage(true));
    expect(store.write('x.md', 'kept').size).toBe(4);
    expect(store.read('x.md').content).toBe('kept');
  });
});

describe('documents', () => {
  test('paths are normalised before every lookup', () => {
    const { store } = storeWith({ 'notes/a.md': 'A' });
    expect(store.read('\\notes\\a.md').content).toBe('A');
    expect(store.stat('/notes/a.md/').path).toBe('notes/a.md');
  });

  test('reading a missing path creates it empty and stores it', () => {
    const { store, storage, clock } = storeWith({});
    expect(store.read('new/idea.md')).toEqual({ content: '', mtime: clock.now(), size: 0 });
    expect(JSON.parse(storage.getItem(BROWSER_FS_KEY)!)['new/idea.md']).toEqual({
      content: '',
      mtime: clock.now(),
      size: 0,
    });
  });

  test('stat of a missing path fails not_found', () => {
    const { store } = storeWith({});
    expect(failure(() => store.stat('gone.md'))).toMatchObject({
      name: 'FsFailure',
      code: 'not_found',
      message: '找不到文件：gone.md',
      vars: { path: 'gone.md' },
    });
  });

  test('the root is no document', () => {
    const { store } = storeWith({});
    expect(failure(() => store.read('/'))).toMatchObject({ code: 'not_a_file' });
    expect(failure(() => store.write('', 'x'))).toMatchObject({ code: 'not_a_file' });
  });

  test('a write stores the UTF-8 size and a fresh time', () => {
    const { store, clock } = storeWith({ 'a.md': 'old' });
    clock.advance(50);
    expect(store.write('a.md', '澄页')).toEqual({
      path: 'a.md',
      size: 6,
      mtime: clock.now(),
      isDir: false,
    });
    expect(store.read('a.md')).toEqual({ content: '澄页', mtime: clock.now(), size: 6 });
  });

  test('a stale expected time fails conflict carrying the stored time, and nothing changes', () => {
    const { store } = storeWith({ 'a.md': 'disk' });
    expect(failure(() => store.write('a.md', 'mine', 999))).toMatchObject({
      name: 'FsFailure',
      code: 'conflict',
      message: 'mtime 不匹配：磁盘 1000 ≠ 期望 999',
      actualMtime: 1000,
      vars: { expected: '999', actual: '1000' },
    });
    expect(store.read('a.md').content).toBe('disk');
  });

  test.each<[string, number | null | undefined]>([
    ['the current time', 1000],
    ['no expected time', undefined],
    ['a null expected time', null],
  ])('a write with %s succeeds', (_name, expected) => {
    const { store } = storeWith({ 'a.md': 'disk' });
    expect(store.write('a.md', 'mine', expected).size).toBe(4);
  });

  test('a missing file is created even when an expected time is given', () => {
    const { store } = storeWith({});
    expect(store.write('fresh.md', 'x', 12345).path).toBe('fresh.md');
  });

  test('two writes in one millisecond still give different times', () => {
    const { store } = storeWith({});
    const first = store.write('a.md', 'one');
    const second = store.write('a.md', 'two');
    expect(second.mtime).toBeGreaterThan(first.mtime);
    expect(() => store.write('a.md', 'three', first.mtime)).toThrow();
  });
});

describe('listing and scanning', () => {
  test('the seeded root lists the folder first, then the documents by name', () => {
    const store = new BrowserFileStore(new MemoryStorage());
    expect(store.listDir('')).toEqual([
      { name: 'notes', path: 'notes', isDir: true, hasMd: false },
      { name: 'demo.md', path: 'demo.md', isDir: false, hasMd: true },
      { name: 'todo.md', path: 'todo.md', isDir: false, hasMd: true },
    ]);
    expect(store.listDir('notes/')).toEqual([
      { name: '子目录', path: 'notes/子目录', isDir: true, hasMd: false },
      { name: '大纲与文件树.md', path: 'notes/大纲与文件树.md', isDir: false, hasMd: true },
    ]);
  });

  test('names compare without case first, then with it', () => {
    const { store } = storeWith({
      'b.md': '',
      'B.md': '',
      'a.txt': '',
      'A.md': '',
      'dir/x.md': '',
    });
    expect(store.listDir('').map((entry) => entry.name)).toEqual([
      'dir',
      'A.md',
      'a.txt',
      'b.md',
      'B.md',
    ]);
    expect(store.listDir('').find((entry) => entry.name === 'a.txt')?.hasMd).toBe(false);
  });

  test('excluded folders never appear in listings or scans', () => {
    const { store } = storeWith({
      'node_modules/pkg/readme.md': '',
      'docs/.git/notes.md': '',
      'docs/dist/out.md': '',
      'docs/guide.md': '',
      'target/x.md': '',
    });
    expect(store.listDir('').map((entry) => entry.name)).toEqual(['docs']);
    expect(store.listDir('docs').map((entry) => entry.name)).toEqual(['guide.md']);
    expect(store.searchDir('', false).files.map((file) => file.path)).toEqual(['docs/guide.md']);
  });

  test('a scan lists documents by depth, then by name, and can keep only Markdown', () => {
    const { store } = storeWith({
      'z.md': '',
      'notes/deep/c.md': '',
      'notes/b.txt': '',
      'a.markdown': '',
      'notes/A.MKD': '',
    });
    expect(store.searchDir('', false)).toEqual({
      files: [
        { name: 'a.markdown', path: 'a.markdown', depth: 1 },
        { name: 'z.md', path: 'z.md', depth: 1 },
        { name: 'A.MKD', path: 'notes/A.MKD', depth: 2 },
        { name: 'b.txt', path: 'notes/b.txt', depth: 2 },
        { name: 'c.md', path: 'notes/deep/c.md', depth: 3 },
      ],
      truncated: false,
    });
    expect(store.searchDir('notes', true).files).toEqual([
      { name: 'A.MKD', path: 'notes/A.MKD', depth: 1 },
      { name: 'c.md', path: 'notes/deep/c.md', depth: 2 },
    ]);
  });
});
