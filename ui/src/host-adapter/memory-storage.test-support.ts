import type { KeyValueStorage } from './browser-paths';

/** An in-memory stand-in for local storage, optionally refusing every write like a full quota. */
export class MemoryStorage implements KeyValueStorage {
  readonly values = new Map<string, string>();
  constructor(private readonly refuseWrites = false) {}

  getItem(key: string): string | null {
    return this.values.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    if (this.refuseWrites) throw new DOMException('quota exceeded', 'QuotaExceededError');
    this.values.set(key, value);
  }

  removeItem(key: string): void {
    this.values.delete(key);
  }
}

/** A clock the test moves by hand. */
export function manualClock(start = 1_700_000_000_000) {
  let now = start;
  return {
    now: () => now,
    advance(ms: number) {
      now += ms;
    },
  };
}
