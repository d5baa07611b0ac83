/** Wiki links `[[target#anchor|alias]]`, embeds `![[…]]` and `#tags` found in plain text. */

export interface WikiMatch {
  kind: 'link' | 'embed';
  from: number;
  to: number;
  target: string;
  anchor: string | null;
  alias: string | null;
}

export interface TagMatch {
  from: number;
  to: number;
  tag: string;
}

/** Reads INNER as target, anchor and alias; null when the target is empty. */
export function readWikiInner(inner: string): Omit<WikiMatch, 'kind' | 'from' | 'to'> | null {
  const bar = inner.indexOf('|');
  const alias = bar >= 0 ? inner.slice(bar + 1).trim() : null;
  const head = bar >= 0 ? inner.slice(0, bar) : inner;
  const hash = head.indexOf('#');
  const target = (hash >= 0 ? head.slice(0, hash) : head).trim();
  const anchor = hash >= 0 ? head.slice(hash + 1).trim() : null;
  return target ? { target, anchor: anchor || null, alias: alias || null } : null;
}

export function findWikiLinks(text: string): WikiMatch[] {
  const out: WikiMatch[] = [];
  for (const m of text.matchAll(/(!?)\[\[([^[\]]+)\]\]/g)) {
    const read = readWikiInner(m[2]);
    if (!read) continue;
    out.push({
      kind: m[1] ? 'embed' : 'link',
      from: m.index,
      to: m.index + m[0].length,
      ...read,
    });
  }
  return out;
}

// What may stand right before a tag: start, whitespace, opening brackets and quotes, CJK punctuation.
const BEFORE_TAG = /[\s\u3000(（【「『《"'“‘，、。；：!！？?]/u;
const TAG = /#([\p{L}\p{N}_\-/]+)/gu;

export function findTags(
  text: string,
  taken: readonly { from: number; to: number }[] = [],
): TagMatch[] {
  const out: TagMatch[] = [];
  for (const m of text.matchAll(TAG)) {
    const from = m.index;
    if (from > 0 && !BEFORE_TAG.test(text[from - 1])) continue;
    const tag = m[1];
    if (/^\p{N}+$/u.test(tag)) continue;
    const to = from + m[0].length;
    if (taken.some((r) => from < r.to && to > r.from)) continue;
    out.push({ from, to, tag });
  }
  return out;
}

const IMAGE_EXTENSIONS = /\.(png|jpe?g|gif|webp|svg|bmp|ico|avif)$/i;

export const isImageTarget = (target: string) => IMAGE_EXTENSIONS.test(target);
