/** The few members of a syntax tree node that its plain text depends on. */
export interface TextBearingNode {
  type: string;
  value?: unknown;
  alt?: unknown;
  children?: readonly TextBearingNode[];
}

/**
 * The plain text of a syntax tree node, as headings, link texts and
 * previews show it: text-like values (code and formula sources included),
 * image alt texts, a space for a line break; raw HTML gives nothing.
 */
export function plainText(node: TextBearingNode): string {
  if (node.type === 'html') return '';
  if (node.type === 'break') return ' ';
  if (node.type === 'image' || node.type === 'imageReference')
    return typeof node.alt === 'string' ? node.alt : '';
  if (typeof node.value === 'string' && !node.children) return node.value;
  return (node.children ?? []).map(plainText).join('');
}
