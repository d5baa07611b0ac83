/** The `![alt](src "title")` text of an image, and reading it back. */

export interface ImageSource {
  src: string;
  alt: string;
  title: string | null;
}

export function imageMarkdown({ src, alt, title }: ImageSource): string {
  const a = alt.replace(/[[\]\\]/g, (c) => `\\${c}`);
  const s = /[\s()<>]/.test(src) ? `<${src}>` : src;
  const tt = title ? ` "${title.replace(/[\\"]/g, (c) => `\\${c}`)}"` : '';
  return `![${a}](${s}${tt})`;
}

const INLINE_IMAGE =
  /^!\[((?:[^\]\\]|\\.)*)\]\(\s*(?:<([^<>\n]*)>|([^\s()<>]*))(?:\s+"((?:[^"\\]|\\.)*)")?\s*\)$/;
const unescape = (text: string) => text.replace(/\\([[\]\\"])/g, '$1');

/** Exactly one inline image, or null. */
export function readImageMarkdown(text: string): ImageSource | null {
  const m = INLINE_IMAGE.exec(text.trim());
  if (!m) return null;
  return { alt: unescape(m[1]), src: m[2] ?? m[3] ?? '', title: m[4] ? unescape(m[4]) : null };
}

/** True for `![alt][id]` and `![alt]`-style references. */
export function isReferenceImage(text: string): boolean {
  return /^!\[(?:[^\]\\]|\\.)*\](?:\[[^\]]*\])?$/.test(text.trim());
}
