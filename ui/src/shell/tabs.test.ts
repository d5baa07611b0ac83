import { describe, expect, test } from 'vitest';
import {
  closeSet,
  cycleTab,
  moveTab,
  pushClosed,
  successorAfterClose,
  successorAfterCloseSet,
  TabIds,
  type TabRecord,
} from './tabs';

const tab = (id: string, dirty = false): TabRecord => ({
  id,
  path: `/d/${id}.md`,
  baseMtime: 1,
  sizeBytes: 1,
  dirty,
  raw: '',
  scrollTop: 0,
  parseFailed: false,
});
const tabs = [tab('a'), tab('b', true), tab('c'), tab('d', true)];
const ids = (list: TabRecord[]) => list.map((entry) => entry.id);

describe('tab list', () => {
  test('ids only grow', () => {
    const counter = new TabIds();
    expect([counter.next(), counter.next(), counter.next()]).toEqual(['tab-1', 'tab-2', 'tab-3']);
  });

  test.each([
    ['others', 'b', ['a', 'c', 'd']],
    ['right', 'b', ['c', 'd']],
    ['right', 'd', []],
    ['all', 'a', ['a', 'b', 'c', 'd']],
  ] as const)('close %s of %s acts on %j', (kind, clicked, expected) => {
    expect(ids(closeSet(kind, tabs, clicked, 'a', false))).toEqual(expected);
  });

  test('close unmodified judges the active tab by its live state', () => {
    expect(ids(closeSet('unmodified', tabs, 'a', 'a', true))).toEqual(['c']);
    expect(ids(closeSet('unmodified', tabs, 'a', 'a', false))).toEqual(['a', 'c']);
  });

  test.each([
    ['a', 'b'],
    ['c', 'd'],
    ['d', 'c'],
  ])('closing %s activates %s', (closed, next) => {
    expect(successorAfterClose(tabs, closed)).toBe(next);
  });

  test('closing the only tab leaves none', () => {
    expect(successorAfterClose([tab('a')], 'a')).toBeNull();
  });

  test.each([
    [['b', 'c'], 'b', 'd'],
    [['c', 'd'], 'c', 'b'],
    [['a'], 'b', 'b'],
    [['a', 'b', 'c', 'd'], 'a', null],
  ])('closing %j while %s is active activates %s', (closed, active, next) => {
    expect(successorAfterCloseSet(tabs, new Set(closed), active)).toBe(next);
  });

  test.each([
    ['a', 'c', ['b', 'c', 'a', 'd']],
    ['d', 'a', ['d', 'a', 'b', 'c']],
    ['b', 'b', ['a', 'b', 'c', 'd']],
  ])('dragging %s onto %s gives %j', (dragged, target, order) => {
    expect(ids(moveTab(tabs, dragged, target))).toEqual(order);
  });

  test('cycling wraps around and needs two tabs', () => {
    expect(cycleTab(tabs, 'd', 1)).toBe('a');
    expect(cycleTab(tabs, 'a', -1)).toBe('d');
    expect(cycleTab([tab('a')], 'a', 1)).toBeNull();
  });

  test('the closed-tab history keeps the twelve latest paths', () => {
    const paths = Array.from({ length: 14 }, (_, i) => `/p${i}.md`);
    const history = pushClosed(['/old.md'], [...paths, null]);
    expect(history).toHaveLength(12);
    expect(history[0]).toBe('/p2.md');
    expect(history[11]).toBe('/p13.md');
  });
});
