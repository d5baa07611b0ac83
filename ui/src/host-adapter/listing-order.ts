const baseCollator = new Intl.Collator('zh-Hans-CN', { sensitivity: 'base' });
const fullCollator = new Intl.Collator('zh-Hans-CN', { sensitivity: 'variant' });

/** Names compared ignoring case and accents first; names equal that way by the full collation. */
export function compareNames(a: string, b: string): number {
  return baseCollator.compare(a, b) || fullCollator.compare(a, b);
}

/** Listing order: folders before files, each group by name. Returns a new array. */
export function sortListing<T extends { name: string; isDir: boolean }>(
  entries: readonly T[],
): T[] {
  return [...entries].sort((a, b) => {
    if (a.isDir !== b.isDir) return a.isDir ? -1 : 1;
    return compareNames(a.name, b.name);
  });
}
