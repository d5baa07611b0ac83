// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { BrowserHostAdapter } from '../host-adapter/browser-adapter';
import { BROWSER_FS_KEY } from '../host-adapter/browser-store';
import { MemoryStorage } from '../host-adapter/memory-storage.test-support';
import type { SearchBatch } from '../host-adapter/types';
import {
  ContentSearch,
  groupByPath,
  SEARCH_DEBOUNCE_MS,
  type ContentSearchView,
} from './content-search';
import { FileTreeModel, type FileTreeState } from './file-tree-model';

function adapterWith(files: Record<string, string>): BrowserHostAdapter {
  const storage = new MemoryStorage();
  const stored: Record<string, { content: string; mtime: number; size: number }> = {};
  for (const [path, content] of Object.entries(files)) {
    stored[path] = { content, mtime: 1, size: content.length };
  }
  storage.setItem(BROWSER_FS_KEY, JSON.stringify(stored));
  return new BrowserHostAdapter(window, { storage });
}

const TREE = {
  'a.md': 'alpha\nneedle here\n',
  'notes/b.md': 'needle\n',
  'notes/deep/c.md': 'no\n',
  'notes/pic.png': 'x',
  'other/d.txt': 'needle in text\n',
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

async function settle(): Promise<void> {
  await vi.advanceTimersByTimeAsync(0);
}

test('typing within the debounce starts one host search, for the last query', async () => {
  const host = adapterWith(TREE);
  const started = vi.spyOn(host, 'searchContent');
  const cancelled = vi.spyOn(host, 'cancelSearch');
  let view: ContentSearchView | null = null;
  const search = new ContentSearch(host, (next) => (view = next));
  await settle();

  search.update('', 'ne', false);
  await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS - 1);
  search.update('', 'needle', false);
  search.update('', ' needle ', false); // the same trimmed query changes nothing
  expect(view!.searching).toBe(true);
  await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS - 1);
  expect(started).not.toHaveBeenCalled();
  await vi.advanceTimersByTimeAsync(1);
  expect(started.mock.calls).toEqual([[2, '', 'needle', false]]);
  await vi.advanceTimersByTimeAsync(100);
  expect(view!.done).toBe(true);
  expect(view!.searching).toBe(false);
  expect(groupByPath(view!.matches).map((group) => group.path)).toEqual([
    'a.md',
    'notes/b.md',
    'other/d.txt',
  ]);
  expect(cancelled).toHaveBeenCalledTimes(2);

  // An empty query or no root cancels and never searches.
  search.update('', '   ', false);
  search.update(null, 'needle', false);
  await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS * 2);
  expect(started).toHaveBeenCalledTimes(1);
  expect(view!).toMatchObject({ id: 4, searching: false, matches: [] });
  search.dispose();
});

test('batches of any other search are dropped; a failing start ends the search with its error', async () => {
  const host = adapterWith(TREE);
  let deliver: (batch: SearchBatch) => void = () => {};
  vi.spyOn(host, 'onSearchResults').mockImplementation(async (handler) => {
    deliver = handler;
    return () => {};
  });
  const failure = { code: 'not_found', message: 'x', vars: { path: '/gone' } };
  vi.spyOn(host, 'searchContent').mockRejectedValueOnce(failure);
  let view: ContentSearchView | null = null;
  const search = new ContentSearch(host, (next) => (view = next));
  await settle();

  search.update('/gone', 'q', false);
  await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
  expect(view!).toMatchObject({ id: 1, searching: false, done: true, error: failure });

  search.update('/root', 'q', true);
  const match = (line: number) => ({
    path: '/root/a.md',
    line,
    column: 1,
    text: 'q',
    hitStart: 0,
    hitEnd: 1,
  });
  deliver({ id: 1, matches: [match(9)], scanned: 5, done: true, truncated: false });
  deliver({ id: 2, matches: [match(1)], scanned: 3, done: false, truncated: true });
  deliver({ id: 2, matches: [match(2)], scanned: 4, done: true, truncated: true });
  expect(view!.matches.map((m) => m.line)).toEqual([1, 2]);
  expect(view!).toMatchObject({ scanned: 4, done: true, truncated: true, searching: false });
  search.dispose();
  deliver({ id: 2, matches: [match(3)], scanned: 5, done: true, truncated: false });
  expect(view!.matches).toHaveLength(2);
});

test('the tree loads folders lazily, keeps listing errors in place and refreshes them', async () => {
  const host = adapterWith(TREE);
  const listed = vi.spyOn(host, 'listDir');
  let state: FileTreeState | null = null;
  const tree = new FileTreeModel(host, (next) => (state = next));
  tree.setRoot('');
  await settle();
  expect(state!.expanded).toEqual(['']);
  expect(state!.entries.get('')!.map((entry) => entry.name)).toEqual(['notes', 'other', 'a.md']);
  expect(listed.mock.calls).toEqual([['']]);

  tree.toggle('notes');
  expect(state!.loading.has('notes')).toBe(true);
  await settle();
  expect(state!.entries.get('notes')!.map((entry) => entry.name)).toEqual([
    'deep',
    'b.md',
    'pic.png',
  ]);
  tree.toggle('notes');
  tree.toggle('notes');
  expect(listed).toHaveBeenCalledTimes(2); // loaded once

  listed.mockRejectedValueOnce(new Error('denied'));
  tree.toggle('other');
  await settle();
  expect(state!.errors.get('other')).toEqual(new Error('denied'));
  expect(state!.entries.get('other')).toEqual([]);

  await tree.refresh(false);
  expect(state!.errors.size).toBe(0);
  expect(state!.entries.get('other')!.map((entry) => entry.name)).toEqual(['d.txt']);
  expect(state!.refreshing).toBe(false);
});

test('revealing the active document opens each folder down to it, once', async () => {
  const host = adapterWith(TREE);
  let state: FileTreeState | null = null;
  const tree = new FileTreeModel(host, (next) => (state = next));
  tree.setRoot('');
  await tree.reveal('notes/deep/c.md');
  expect(state!.expanded).toEqual(['', 'notes', 'notes/deep']);
  expect(state!.entries.get('notes/deep')!.map((entry) => entry.name)).toEqual(['c.md']);

  tree.toggle('notes');
  await tree.reveal('notes/deep/c.md'); // already revealed: the user's collapse stands
  expect(state!.expanded).toEqual(['', 'notes/deep']);
  await tree.reveal('/elsewhere/x.md');
  expect(state!.expanded).toEqual(['', 'notes/deep']);
});

test('the name scan runs once per root, show-all flag and retry, dropping stale answers', async () => {
  const host = adapterWith(TREE);
  const scanned = vi.spyOn(host, 'searchDir');
  let state: FileTreeState | null = null;
  const tree = new FileTreeModel(host, (next) => (state = next));
  tree.setRoot('');
  tree.ensureScan(false, 0);
  tree.ensureScan(false, 0);
  await settle();
  expect(scanned.mock.calls).toEqual([['', true]]);
  expect(state!.scan!.files.map((file) => file.path)).toEqual([
    'a.md',
    'notes/b.md',
    'notes/deep/c.md',
  ]);

  tree.ensureScan(true, 0);
  tree.ensureScan(true, 1); // the answer to the first of these is stale
  await settle();
  expect(scanned).toHaveBeenCalledTimes(3);
  expect(state!.scan!.files).toHaveLength(5);

  // A refresh while a name query is shown scans again for the same settings.
  await tree.refresh(true);
  await settle();
  expect(scanned).toHaveBeenCalledTimes(4);
  expect(scanned.mock.calls[3]).toEqual(['', false]);
  expect(state!.scan!.files).toHaveLength(5);

  scanned.mockRejectedValueOnce(new Error('gone'));
  tree.ensureScan(true, 2);
  await settle();
  expect(state!.scanError).toEqual(new Error('gone'));
  expect(state!.scan).toBeNull();
});
