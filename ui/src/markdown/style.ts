// The list bullet of a document is taken from its own text so that re-written lists look like the rest.
import type { MarkdownStyle } from './types';

type Bullet = MarkdownStyle['bullet'];

/** The writing style of the raw file text as read. */
export function detectMarkdownStyle(styleSource: string): MarkdownStyle {
  return { bullet: detectBullet(styleSource), emphasis: '*', strong: '*' };
}

function detectBullet(source: string): Bullet {
  const first = /^([-*+])[ \t]/m.exec(source);
  if (first) return first[1] as Bullet;
  const counts: Record<Bullet, number> = { '-': 0, '*': 0, '+': 0 };
  for (const match of source.matchAll(/^[ \t]*([-*+])[ \t]/gm)) counts[match[1] as Bullet]++;
  if (counts['+'] > counts['-'] && counts['+'] > counts['*']) return '+';
  if (counts['*'] > counts['-']) return '*';
  return '-';
}

/** The cache key of a style: its three characters. */
export function styleKey(style: MarkdownStyle): string {
  return style.bullet + style.emphasis + style.strong;
}
