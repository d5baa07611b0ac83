import { fontTagStyle } from './html-preview';

/** How one inline HTML node takes part in an underline or font pair. */
export type PairRole =
  | { kind: 'open-u' }
  | { kind: 'close-u' }
  | { kind: 'open-font'; css: string }
  | { kind: 'close-font' };

/** The least an inline sibling needs for pairing: raw HTML carries its source as `value`. */
export interface InlineSibling {
  type: string;
  value?: unknown;
}

/**
 * The role of one inline node: `<u>`, `</u>` and `</font>` exactly as the
 * writer spells them, and an opening font tag the tokenizer reads as one
 * `<font>` start tag whose attributes convert to CSS.
 */
export function inlinePairRole(node: InlineSibling): PairRole | null {
  if (node.type !== 'html' || typeof node.value !== 'string') return null;
  const text = node.value.trim();
  if (text === '<u>') return { kind: 'open-u' };
  if (text === '</u>') return { kind: 'close-u' };
  if (text === '</font>') return { kind: 'close-font' };
  // A font tag that cannot be converted stays ordinary inline HTML.
  const css = fontTagStyle(text);
  return css === null ? null : { kind: 'open-font', css };
}

/**
 * Pairs `<u>`…`</u>` and `<font …>`…`</font>` among inline siblings. Returns
 * the role of each paired node by index (in index order), or null when the
 * list is not a valid nesting (then every tag stays ordinary inline HTML).
 */
export function pairInlineTags(siblings: readonly InlineSibling[]): Map<number, PairRole> | null {
  const roles = new Map<number, PairRole>();
  siblings.forEach((node, index) => {
    const role = inlinePairRole(node);
    if (role) roles.set(index, role);
  });
  if (roles.size === 0) return null;
  const stack: ('u' | 'font')[] = [];
  for (const role of roles.values()) {
    if (role.kind === 'open-u' || role.kind === 'open-font') {
      const kind = role.kind === 'open-u' ? 'u' : 'font';
      if (stack.includes(kind)) return null;
      stack.push(kind);
    } else {
      const kind = role.kind === 'close-u' ? 'u' : 'font';
      if (stack.pop() !== kind) return null;
    }
  }
  return stack.length === 0 ? roles : null;
}
