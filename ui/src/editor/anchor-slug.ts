/** Slug of a heading or an in-document link target, for `revealAnchor`. */
export function anchorSlug(text: string): string {
  return text
    .trim()
    .toLowerCase()
    .replace(/\s+/g, '-')
    .replace(/[!-,./:-@[-^`{-~]/g, '');
}
