/** Base id for a heading: its text folded to a URL fragment. */
export function headingSlug(text: string): string {
  const slug = text
    .trim()
    .toLowerCase()
    .replace(/[\s\u3000]+/gu, '-')
    .replace(/[^\p{L}\p{N}._-]/gu, '');
  return slug === '' ? 'section' : slug;
}

/** Hands out unique heading ids in document order ("intro", "intro-2", …). */
export class HeadingIds {
  private readonly used = new Set<string>();

  take(text: string): string {
    const base = headingSlug(text);
    let id = base;
    for (let n = 2; this.used.has(id); n++) id = `${base}-${n}`;
    this.used.add(id);
    return id;
  }
}
