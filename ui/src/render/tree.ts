/**
 * The syntax tree as the renderer reads it: standard mdast nodes plus the
 * engine's own node types. Members beyond `type`, `children` and `value`
 * are read by name where they are needed.
 */
export interface TreeNode {
  type: string;
  children?: TreeNode[];
  value?: string;
  [key: string]: unknown;
}

export function stringField(node: TreeNode, key: string): string | null {
  const value = node[key];
  return typeof value === 'string' ? value : null;
}

/** Visits every node in document order. */
export function walkTree(node: TreeNode, visit: (node: TreeNode) => void): void {
  visit(node);
  for (const child of node.children ?? []) walkTree(child, visit);
}
