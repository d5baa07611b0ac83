import { expect, test } from 'vitest';
import { BROWSER_RECENT_KEY, BrowserRecentList, recentKey } from './browser-recent';
import { manualClock, MemoryStorage } from './memory-storage.test-support';

const existing = new Set(['notes/a.md']);
const exists = (path: string) => existing.has(path.replace(/\\/g, '/').replace(/^\/+|\/+$/g, ''));

test('paths share a key across slashes, repeated slashes and case', () => {
  expect(recentKey('C:\\Notes\\\\a.md')).toBe(recentKey('c:/notes/A.md'));
  expect(recentKey('C:\\Notes\\a.md')).toBe('c:/notes/a.md');
});

test('pushing a second spelling of a path leaves one entry, the newest spelling first', () => {
  const clock = manualClock();
  const recent = new BrowserRecentList(new MemoryStorage(), exists, clock.now);
  recent.push('c:/notes/A.md');
  recent.push('other.md');
  clock.advance(10);
  const items = recent.push('C:\\Notes\\a.md');
  expect(items.map((item) => item.path)).toEqual(['C:\\Notes\\a.md', 'other.md']);
  expect(items[0]).toMatchObject({ mtime: clock.now(), openedAt: clock.now() });
});

test('the list keeps the 20 newest entries', () => {
  const recent = new BrowserRecentList(new MemoryStorage(), exists);
  for (let index = 1; index <= 25; index++) recent.push(`doc-${index}.md`);
  const items = recent.list();
  expect(items).toHaveLength(20);
  expect(items[0].path).toBe('doc-25.md');
  expect(items[19].path).toBe('doc-6.md');
});

test('validity follows the virtual store and the list survives a reload', () => {
  const storage = new MemoryStorage();
  const recent = new BrowserRecentList(storage, exists);
  recent.push('gone.md');
  expect(recent.push('notes\\a.md').map((item) => item.valid)).toEqual([true, false]);
  expect(recent.remove('NOTES/A.MD').map((item) => item.path)).toEqual(['gone.md']);

  const reloaded = new BrowserRecentList(storage, exists);
  expect(reloaded.list()).toEqual([expect.objectContaining({ path: 'gone.md', valid: false })]);
});

test.each<[string, string]>([
  ['a value that is not an array', '{"path": "a.md"}'],
  ['a value that does not parse', '[{'],
])('%s gives an empty list', (_name, stored) => {
  const storage = new MemoryStorage();
  storage.setItem(BROWSER_RECENT_KEY, stored);
  expect(new BrowserRecentList(storage, exists).list()).toEqual([]);
});

test('entries with a missing or mistyped member are dropped on load', () => {
  const storage = new MemoryStorage();
  const good = { path: 'notes/a.md', openedAt: 2, mtime: 1, valid: false };
  storage.setItem(
    BROWSER_RECENT_KEY,
    JSON.stringify([
      good,
      { path: 'b.md', openedAt: 2, mtime: 1 },
      { path: 3, openedAt: 2, mtime: 1, valid: true },
      { path: 'c.md', openedAt: '2', mtime: 1, valid: true },
      'd.md',
    ]),
  );
  expect(new BrowserRecentList(storage, exists).list()).toEqual([{ ...good, valid: true }]);
});
