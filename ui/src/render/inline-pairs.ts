import { fontTagStyle } from '../markdown/index';
import type { TreeNode } from './tree';

/** How one inline HTML node takes part in an underline or font pair. */
export type PairRole =
  | { kind: 'open-u' }
  | { kind: 'close-u' }
  | { kind: 'open-font'; css: string }
  | { kind: 'close-font' };

function roleOf(node: TreeNode): PairRole | null {
  if (node.type !== 'html' || typeof node.value !== 'string') return null;
  const text = node.value.trim();
  if (text === '<u>') return { kind: 'open-u' };
  if (text === '</u>') return { kind: 'close-u' };
  if (/^<\/font>$/i.test(text)) return { kind: 'close-font' };
  // A font tag that cannot be converted stays ordinary inline HTML.
  const css = /^<font\b/i.test(text) ? fontTagStyle(text) : null;
  return css === null ? null : { kind: 'open-font', css };
}

/**
 * Pairs `<u>`…`</u>` and `<font …>`…`</font>` among inline siblings. Returns
 * the role of each paired node by index, or null when the list is not a
 * valid nesting (then every tag stays ordinary inline HTML).
 */
export function pairInlineTags(siblings: TreeNode[]): Map<number, PairRole> | null {
  const roles = new Map<number, PairRole>();
  const stack: ('u' | 'font')[] = [];
  siblings.forEach((node, index) => {
    const role = roleOf(node);
    if (role) roles.set(index, role);
  });
  if (roles.size === 0) return null;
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
