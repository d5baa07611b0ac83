// The ordered tab list: records, the sets the close commands act on, and where activity goes after.
import type { ActiveDocument } from './document';

export interface TabRecord {
  /** "tab-" and a counter that only grows. */
  id: string;
  path: string | null;
  baseMtime: number;
  sizeBytes: number;
  dirty: boolean;
  /** The whole text as of the last snapshot: the current content when dirty, else the text as read. */
  raw: string;
  scrollTop: number;
  parseFailed: boolean;
}

export type CloseSetKind = 'others' | 'right' | 'unmodified' | 'all';

/** Hands out tab ids; an id is never reused, even after its tab closed. */
export class TabIds {
  private counter = 0;
  next(): string {
    this.counter += 1;
    return `tab-${this.counter}`;
  }
}

export function tabFromDocument(
  id: string,
  document: ActiveDocument,
  raw: string,
  scrollTop: number,
  parseFailed: boolean,
): TabRecord {
  return {
    id,
    path: document.path,
    baseMtime: document.baseMtime,
    sizeBytes: document.sizeBytes,
    dirty: document.dirty,
    raw,
    scrollTop,
    parseFailed,
  };
}

/** The tabs a several-tabs close acts on; `activeDirty` is the live state of the active tab. */
export function closeSet(
  kind: CloseSetKind,
  tabs: readonly TabRecord[],
  clickedId: string,
  activeId: string | null,
  activeDirty: boolean,
): TabRecord[] {
  const dirty = (tab: TabRecord) => (tab.id === activeId ? activeDirty : tab.dirty);
  const clicked = tabs.findIndex((tab) => tab.id === clickedId);
  switch (kind) {
    case 'others':
      return tabs.filter((tab) => tab.id !== clickedId);
    case 'right':
      return clicked < 0 ? [] : tabs.slice(clicked + 1);
    case 'unmodified':
      return tabs.filter((tab) => !dirty(tab));
    case 'all':
      return tabs.slice();
  }
}

/** After closing one tab: the tab that takes its place, or the new last one. */
export function successorAfterClose(tabs: readonly TabRecord[], closedId: string): string | null {
  const index = tabs.findIndex((tab) => tab.id === closedId);
  const remaining = tabs.filter((tab) => tab.id !== closedId);
  if (!remaining.length) return null;
  return remaining[Math.min(Math.max(index, 0), remaining.length - 1)].id;
}

/**
 * After closing a set: the active tab when it survived, else the first survivor to its right, else
 * the last survivor; null when none is left.
 */
export function successorAfterCloseSet(
  tabs: readonly TabRecord[],
  closedIds: ReadonlySet<string>,
  activeId: string | null,
): string | null {
  const remaining = tabs.filter((tab) => !closedIds.has(tab.id));
  if (!remaining.length) return null;
  if (activeId && !closedIds.has(activeId)) return activeId;
  const activeIndex = tabs.findIndex((tab) => tab.id === activeId);
  const right = tabs.slice(activeIndex + 1).find((tab) => !closedIds.has(tab.id));
  return (right ?? remaining[remaining.length - 1]).id;
}

/** The dragged tab taken out of its place and put at the target's index. */
export function moveTab(
  tabs: readonly TabRecord[],
  draggedId: string,
  targetId: string,
): TabRecord[] {
  const from = tabs.findIndex((tab) => tab.id === draggedId);
  const to = tabs.findIndex((tab) => tab.id === targetId);
  if (from < 0 || to < 0 || from === to) return tabs.slice();
  const list = tabs.slice();
  const [dragged] = list.splice(from, 1);
  list.splice(to, 0, dragged);
  return list;
}

/** The neighbour `step` places away, wrapping around; null with fewer than two tabs. */
export function cycleTab(
  tabs: readonly TabRecord[],
  activeId: string | null,
  step: 1 | -1,
): string | null {
  if (tabs.length < 2) return null;
  const index = tabs.findIndex((tab) => tab.id === activeId);
  return tabs[(index + step + tabs.length) % tabs.length].id;
}

export const CLOSED_HISTORY_LIMIT = 12;

/** The closed-tab history with `paths` added, oldest dropped beyond the limit. */
export function pushClosed(
  history: readonly string[],
  paths: readonly (string | null)[],
): string[] {
  const list = [...history, ...paths.filter((path): path is string => path !== null)];
  return list.slice(Math.max(0, list.length - CLOSED_HISTORY_LIMIT));
}
