/** Local-storage keys of the sidebar; a failed read gives the default, a failed write is ignored. */
export const WIDTH_KEY = 'zarvel.sidebar.width.v1';
export const COLLAPSED_KEY = 'zarvel.sidebar.collapsed.v1';
export const SHOW_ALL_KEY = 'zarvel.tree.showAll.v1';

export const DEFAULT_WIDTH = 280;
export const MIN_WIDTH = 200;
export const MAX_WIDTH = 520;

export interface PrefsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** The page's local storage, or null where touching it throws. */
export function pageStorage(): PrefsStorage | null {
  try {
    return typeof window !== 'undefined' ? window.localStorage : null;
  } catch {
    return null;
  }
}

function read(storage: PrefsStorage | null, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(storage: PrefsStorage | null, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // A full or refused storage keeps the choice for this session only.
  }
}

/**
 * A width the sidebar may take: rounded, at least 200, at most 520 and, given
 * the window's width, at most half of it (never below 200).
 */
export function clampWidth(value: number, windowWidth?: number): number {
  if (!Number.isFinite(value)) return DEFAULT_WIDTH;
  const limit =
    windowWidth === undefined
      ? MAX_WIDTH
      : Math.max(MIN_WIDTH, Math.min(MAX_WIDTH, Math.floor(windowWidth / 2)));
  return Math.min(limit, Math.max(MIN_WIDTH, Math.round(value)));
}

export function readWidth(storage: PrefsStorage | null): number {
  const text = read(storage, WIDTH_KEY);
  const value = text === null || text.trim() === '' ? NaN : Number(text);
  return Number.isFinite(value) ? clampWidth(value) : DEFAULT_WIDTH;
}

export function writeWidth(storage: PrefsStorage | null, width: number): void {
  write(storage, WIDTH_KEY, String(width));
}

export function readCollapsed(storage: PrefsStorage | null): boolean {
  const text = read(storage, COLLAPSED_KEY);
  return text === '1' || text === 'true';
}

export function writeCollapsed(storage: PrefsStorage | null, collapsed: boolean): void {
  write(storage, COLLAPSED_KEY, collapsed ? '1' : '0');
}

export function readShowAll(storage: PrefsStorage | null): boolean {
  return read(storage, SHOW_ALL_KEY) === '1';
}

export function writeShowAll(storage: PrefsStorage | null, showAll: boolean): void {
  write(storage, SHOW_ALL_KEY, showAll ? '1' : '0');
}
