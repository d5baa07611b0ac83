/** Fragment name of a footnote: lower case, odd characters folded to "-". */
export function footnoteSlug(identifier: string): string {
  return identifier.toLowerCase().replace(/[^\p{L}\p{N}_-]+/gu, '-');
}
