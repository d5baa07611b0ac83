import { readStored, writeStored, type KeyValueStorage } from './browser-paths';
import type { RecentItem } from './types';

export const BROWSER_RECENT_KEY = 'zarvel.recent.v1';
export const RECENT_LIMIT = 20;

/** Two spellings of one path share a key: slashes unified and collapsed, case ignored. */
export function recentKey(path: string): string {
  return path
    .replace(/\\/g, '/')
    .replace(/\/{2,}/g, '/')
    .toLowerCase();
}

function isRecentItem(value: unknown): value is RecentItem {
  if (typeof value !== 'object' || value === null) return false;
  const item = value as Record<string, unknown>;
  return (
    typeof item.path === 'string' &&
    typeof item.openedAt === 'number' &&
    typeof item.mtime === 'number' &&
    typeof item.valid === 'boolean'
  );
}

/** The browser fallback's recent list, newest first. */
export class BrowserRecentList {
  private items: RecentItem[];

  /** `exists` tells whether a path is a document of the virtual store. */
  constructor(
    private readonly storage: KeyValueStorage | null,
    private readonly exists: (path: string) => boolean,
    private readonly now: () => number = Date.now,
  ) {
    this.items = this.load();
  }

  private load(): RecentItem[] {
    const text = readStored(this.storage, BROWSER_RECENT_KEY);
    if (text === null) return [];
    try {
      const parsed: unknown = JSON.parse(text);
      if (!Array.isArray(parsed)) return [];
      return parsed
        .filter(isRecentItem)
        .map(({ path, openedAt, mtime, valid }) => ({ path, openedAt, mtime, valid }));
    } catch {
      return [];
    }
  }

  /** A fresh copy with validity recomputed. */
  private current(): RecentItem[] {
    this.items = this.items.map((item) => ({ ...item, valid: this.exists(item.path) }));
    return this.items.map((item) => ({ ...item }));
  }

  private store(): RecentItem[] {
    const list = this.current();
    writeStored(this.storage, BROWSER_RECENT_KEY, JSON.stringify(this.items));
    return list;
  }

  list(): RecentItem[] {
    return this.current();
  }

  push(path: string): RecentItem[] {
    const key = recentKey(path);
    const now = this.now();
    const rest = this.items.filter((item) => recentKey(item.path) !== key);
    this.items = [{ path, mtime: now, openedAt: now, valid: true }, ...rest].slice(0, RECENT_LIMIT);
    return this.store();
  }

  remove(path: string): RecentItem[] {
    const key = recentKey(path);
    this.items = this.items.filter((item) => recentKey(item.path) !== key);
    return this.store();
  }
}
