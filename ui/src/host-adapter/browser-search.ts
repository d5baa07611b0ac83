import { isSearchablePath, normalizeStorePath } from './browser-paths';
import type { SearchBatch, SearchMatch } from './types';

/** How long one slice may scan before it yields to the page. */
export const SLICE_MS = 12;
export const MATCH_LIMIT = 1000;
/** Longer lines are shown as an excerpt around the hit. */
export const EXCERPT_LENGTH = 400;
export const EXCERPT_CONTEXT = 80;
const ELLIPSIS = '…';

export interface SearchSource {
  /** Stored paths in storage order. */
  paths(): string[];
  content(path: string): string | undefined;
}

export interface SearchTiming {
  now(): number;
  /** Runs a task after the page has had its turn. */
  schedule(task: () => void): void;
}

const pageTiming: SearchTiming = {
  now: () => performance.now(),
  schedule: (task) => setTimeout(task, 0),
};

/** Does `needle` occur at `start` of `line`? Both are code-point arrays. */
function matchesAt(
  line: string[],
  needle: string[],
  start: number,
  caseSensitive: boolean,
): boolean {
  for (let k = 0; k < needle.length; k++) {
    const character = line[start + k];
    if (character === needle[k]) continue;
    if (caseSensitive || character.toLowerCase() !== needle[k]) return false;
  }
  return true;
}

function findIn(line: string[], needle: string[], caseSensitive: boolean): number {
  for (let start = 0; start + needle.length <= line.length; start++) {
    if (matchesAt(line, needle, start, caseSensitive)) return start;
  }
  return -1;
}

/** The line, or a 400-character window around the hit marked "…" on each cut side. */
export function excerpt(line: string[], hit: number, needleLength: number) {
  if (line.length <= EXCERPT_LENGTH) {
    return { text: line.join(''), hitStart: hit, hitEnd: hit + needleLength };
  }
  const start = Math.max(0, Math.min(hit - EXCERPT_CONTEXT, line.length - EXCERPT_LENGTH));
  const lead = start > 0 ? ELLIPSIS : '';
  const tail = start + EXCERPT_LENGTH < line.length ? ELLIPSIS : '';
  const text = lead + line.slice(start, start + EXCERPT_LENGTH).join('') + tail;
  const hitStart = hit - start + lead.length;
  return { text, hitStart, hitEnd: hitStart + needleLength };
}

/** The first line of a document that holds the needle, as a match; each file gives at most one. */
export function firstMatch(
  path: string,
  content: string,
  needle: string[],
  caseSensitive: boolean,
): SearchMatch | null {
  const lines = content.split('\n');
  for (let index = 0; index < lines.length; index++) {
    const line = Array.from(lines[index].replace(/\r$/, ''));
    const hit = findIn(line, needle, caseSensitive);
    if (hit < 0) continue;
    return { path, line: index + 1, column: hit + 1, ...excerpt(line, hit, needle.length) };
  }
  return null;
}

/**
 * The browser fallback's content search: scans the virtual store in short
 * slices so the page stays responsive, and streams a batch after each slice.
 */
export class BrowserContentSearch {
  private currentId = 0;
  private readonly handlers = new Set<(batch: SearchBatch) => void>();

  constructor(
    private readonly source: SearchSource,
    private readonly timing: SearchTiming = pageTiming,
  ) {}

  subscribe(handler: (batch: SearchBatch) => void): () => void {
    this.handlers.add(handler);
    return () => this.handlers.delete(handler);
  }

  /** Makes `id` the current search; an older scan stops silently at its next slice. */
  start(id: number, root: string, query: string, caseSensitive: boolean): void {
    this.currentId = id;
    const trimmed = query.trim();
    const needle = Array.from(caseSensitive ? trimmed : trimmed.toLowerCase());
    if (needle.length === 0) return;
    const base = normalizeStorePath(root);
    const prefix = base === '' ? '' : `${base}/`;
    const files = this.source
      .paths()
      .filter((path) => path.startsWith(prefix) && isSearchablePath(path))
      .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    const scan = { next: 0, scanned: 0, found: 0 };

    const slice = () => {
      if (this.currentId !== id) return;
      const began = this.timing.now();
      const matches: SearchMatch[] = [];
      let truncated = false;
      while (scan.next < files.length) {
        const path = files[scan.next++];
        scan.scanned++;
        const match = firstMatch(path, this.source.content(path) ?? '', needle, caseSensitive);
        if (match) {
          matches.push(match);
          if (++scan.found >= MATCH_LIMIT) {
            truncated = true;
            break;
          }
        }
        if (this.timing.now() - began >= SLICE_MS) break;
      }
      const done = truncated || scan.next >= files.length;
      const batch: SearchBatch = { id, matches, scanned: scan.scanned, done, truncated };
      for (const handler of Array.from(this.handlers)) handler(batch);
      if (!done) this.timing.schedule(slice);
    };
    this.timing.schedule(slice);
  }

  cancel(): void {
    this.currentId = 0;
  }
}
