import { compareNames } from '../host-adapter/listing-order';
import type { DirEntry, ScannedFile } from '../host-adapter/types';
import { fuzzyMatch, type MatchRange } from './text-match';

const TOOL_FOLDERS = new Set(['.git', 'node_modules', 'target', 'dist']);

/** The rows of a folder as the tree shows them: tool folders dropped, other files only with show-all. */
export function visibleEntries(entries: readonly DirEntry[], showAll: boolean): DirEntry[] {
  return entries.filter((entry) =>
    entry.isDir ? !TOOL_FOLDERS.has(entry.name) : showAll || entry.hasMd,
  );
}

function trimSeparators(path: string): string {
  return path.replace(/[\\/]+$/, '');
}

/** The root's name: its last path segment (the whole text when it has none). */
export function rootName(root: string): string {
  const trimmed = trimSeparators(root);
  const segments = trimmed.split(/[\\/]/);
  return segments[segments.length - 1] || root || '/';
}

/**
 * The folder names between the root and a path inside it, or null when the
 * path is not inside the root. An empty root (the browser store's top) holds
 * every relative path.
 */
export function foldersBelowRoot(path: string, root: string): string[] | null {
  const base = trimSeparators(root);
  let rest: string;
  if (base === '') {
    if (/^[\\/]/.test(path) || path === '') return null;
    rest = path;
  } else {
    if (!path.startsWith(base) || !/[\\/]/.test(path.charAt(base.length))) return null;
    rest = path.slice(base.length + 1);
  }
  const segments = rest.split(/[\\/]/).filter((segment) => segment !== '');
  if (segments.length === 0) return null;
  return segments.slice(0, -1);
}

export interface NameResult {
  file: ScannedFile;
  ranges: MatchRange[];
  /** The folders between the root and the file, joined with " / ". */
  trail: string;
}

/** The scanned files whose names fuzzy-match the query, best first. */
export function matchFileNames(
  files: readonly ScannedFile[],
  query: string,
  root: string,
): NameResult[] {
  const scored: { result: NameResult; score: number }[] = [];
  for (const file of files) {
    const match = fuzzyMatch(query, file.name);
    if (!match) continue;
    const trail = (foldersBelowRoot(file.path, root) ?? []).join(' / ');
    scored.push({ result: { file, ranges: match.ranges, trail }, score: match.score });
  }
  scored.sort(
    (a, b) =>
      b.score - a.score ||
      a.result.file.depth - b.result.file.depth ||
      compareNames(a.result.file.name, b.result.file.name),
  );
  return scored.map((entry) => entry.result);
}
