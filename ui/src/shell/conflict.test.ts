import { expect, test } from 'vitest';
import { bannerActions, conflictFromEvent, isAskedAsQuestion } from './conflict';

const known = { path: '/d/a.md', baseMtime: 100, lastKnown: 200, acknowledged: 300 };

test.each([
  ['another file', { path: '/d/b.md', exists: true, mtime: 999 }, null],
  ['the echo of our own write', { path: '/d/a.md', exists: true, mtime: 200 }, null],
  ['the version we read', { path: '/d/a.md', exists: true, mtime: 100 }, null],
  ['a time the user chose to keep', { path: '/d/a.md', exists: true, mtime: 300 }, null],
  [
    'a newer time',
    { path: '/D/A.md', exists: true, mtime: 400 },
    { kind: 'modified', source: 'watch', mtime: 400 },
  ],
  [
    'a deletion',
    { path: '/d/a.md', exists: false, mtime: null },
    { kind: 'deleted', source: 'watch', mtime: null },
  ],
])('a watcher event for %s', (_, event, expected) => {
  expect(conflictFromEvent(event, known)).toEqual(expected);
});

test('an untitled document has no watcher conflicts', () => {
  expect(
    conflictFromEvent({ path: '/d/a.md', exists: false, mtime: null }, { ...known, path: null }),
  ).toBeNull();
});

test('the banner offers what each conflict allows, the watcher modification is a question', () => {
  const modified = { kind: 'modified', source: 'save', mtime: 5 } as const;
  const deleted = { kind: 'deleted', source: 'watch', mtime: null } as const;
  expect(bannerActions(modified)).toEqual([
    { action: 'reload', primary: false },
    { action: 'overwrite', primary: true },
    { action: 'saveAs', primary: false },
  ]);
  expect(bannerActions(deleted).map((entry) => entry.action)).toEqual(['keep', 'saveAs']);
  expect(isAskedAsQuestion(modified)).toBe(false);
  expect(isAskedAsQuestion({ ...modified, source: 'watch' })).toBe(true);
  expect(isAskedAsQuestion(deleted)).toBe(false);
});
