// The page's local storage for preferences: a failing read gives null, a failing write is ignored
// (the value in memory keeps applying until the window closes).

export type PreferenceStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export function readStored(storage: PreferenceStorage | null, key: string): string | null {
  try {
    return storage ? storage.getItem(key) : null;
  } catch {
    return null;
  }
}

/** Parses a stored JSON value; a bare text that is not JSON stands for itself. */
export function readStoredValue(storage: PreferenceStorage | null, key: string): unknown {
  const raw = readStored(storage, key);
  if (raw === null) return null;
  try {
    return JSON.parse(raw);
  } catch {
    return raw;
  }
}

export function writeStored(storage: PreferenceStorage | null, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // full or refused: ignored
  }
}

export function removeStored(storage: PreferenceStorage | null, key: string): void {
  try {
    storage?.removeItem(key);
  } catch {
    // refused: ignored
  }
}

/** The window's local storage, or null where the page may not use it. */
export function pageStorage(page: Window): PreferenceStorage | null {
  try {
    return page.localStorage;
  } catch {
    return null;
  }
}
