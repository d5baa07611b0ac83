/** Half-open ranges of matched characters, in UTF-16 offsets of the text. */
export type MatchRange = readonly [start: number, end: number];

export interface TextMatch {
  score: number;
  ranges: MatchRange[];
}

const BOUNDARY_BEFORE = new Set(['/', '\\', '.', '_', '-']);

function sameCharacter(a: string, b: string): boolean {
  return a === b || a.toLowerCase() === b.toLowerCase();
}

/** Consecutive positions merged into half-open ranges. */
function rangesOf(positions: readonly number[], width: number): MatchRange[] {
  const ranges: [number, number][] = [];
  for (const p of positions) {
    const last = ranges[ranges.length - 1];
    if (last && last[1] === p) last[1] = p + width;
    else ranges.push([p, p + width]);
  }
  return ranges;
}

/**
 * Fuzzy match of a query against a file name: every character of the trimmed
 * query in order, each at its first occurrence after the previous one. Runs,
 * word starts and early hits score higher; long names slightly lower.
 */
export function fuzzyMatch(query: string, text: string): TextMatch | null {
  const needle = query.trim();
  if (!needle || needle.length > text.length) return null;
  const positions: number[] = [];
  let from = 0;
  for (const character of needle) {
    let found = -1;
    for (let p = from; p < text.length; p++) {
      if (sameCharacter(text[p], character)) {
        found = p;
        break;
      }
    }
    if (found < 0) return null;
    positions.push(found);
    from = found + 1;
  }
  let score = 0;
  let previous = -2;
  for (const p of positions) {
    score += 1;
    if (p === previous + 1) score += 4;
    else if (previous >= 0) score -= 1.5 * (p - previous - 1);
    if (p === 0 || BOUNDARY_BEFORE.has(text[p - 1]) || /\s/.test(text[p - 1])) score += 6;
    score -= 0.05 * p;
    previous = p;
  }
  score -= 0.02 * text.length;
  return { score, ranges: rangesOf(positions, 1) };
}

/** Every non-overlapping occurrence of the trimmed query, characters compared as above. */
export function substringMatch(query: string, text: string): TextMatch | null {
  const needle = query.trim();
  if (!needle) return null;
  const ranges: MatchRange[] = [];
  for (let p = 0; p + needle.length <= text.length;) {
    let equal = true;
    for (let k = 0; k < needle.length; k++) {
      if (!sameCharacter(text[p + k], needle[k])) {
        equal = false;
        break;
      }
    }
    if (equal) {
      ranges.push([p, p + needle.length]);
      p += needle.length;
    } else {
      p++;
    }
  }
  if (ranges.length === 0) return null;
  return { score: -ranges[0][0], ranges };
}

/** Splits a text into plain and highlighted pieces by ranges (sorted, non-overlapping). */
export function splitByRanges(
  text: string,
  ranges: readonly MatchRange[],
): { text: string; hit: boolean }[] {
  const pieces: { text: string; hit: boolean }[] = [];
  let at = 0;
  for (const [start, end] of ranges) {
    const from = Math.max(start, at);
    const to = Math.min(end, text.length);
    if (from > at) pieces.push({ text: text.slice(at, from), hit: false });
    if (to > from) pieces.push({ text: text.slice(from, to), hit: true });
    at = Math.max(at, to);
  }
  if (at < text.length) pieces.push({ text: text.slice(at), hit: false });
  return pieces;
}
