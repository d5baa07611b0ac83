/** One heading that is a top-level block of the active document. */
export interface OutlineItem {
  level: number;
  text: string;
  blockIndex: number;
}

export interface OutlineRow {
  item: OutlineItem;
  /** Number of headings above it in the tree. */
  depth: number;
  hasChildren: boolean;
  collapsed: boolean;
}

function levelOf(item: OutlineItem): number {
  const level = Math.trunc(item.level);
  return Number.isFinite(level) ? Math.min(6, Math.max(1, level)) : 1;
}

/**
 * The visible rows of the outline tree: an item's children are the items after
 * it with a greater level, up to the next one of its level or less; the
 * children of a collapsed item are left out.
 */
export function outlineRows(
  items: readonly OutlineItem[],
  collapsed: ReadonlySet<number>,
): OutlineRow[] {
  const rows: OutlineRow[] = [];
  // Open ancestors as (level, hidden below) pairs.
  const ancestors: { level: number; hides: boolean }[] = [];
  items.forEach((item, index) => {
    const level = levelOf(item);
    while (ancestors.length && ancestors[ancestors.length - 1].level >= level) ancestors.pop();
    const hidden = ancestors.some((ancestor) => ancestor.hides);
    const next = items[index + 1];
    const hasChildren = next !== undefined && levelOf(next) > level;
    const isCollapsed = hasChildren && collapsed.has(item.blockIndex);
    if (!hidden) rows.push({ item, depth: ancestors.length, hasChildren, collapsed: isCollapsed });
    ancestors.push({ level, hides: isCollapsed });
  });
  return rows;
}

/** The block index of the last heading at or before the caret's block (0 when unknown). */
export function activeHeading(
  items: readonly OutlineItem[],
  caretBlock: number | null,
): number | null {
  const caret = caretBlock ?? 0;
  let active: number | null = null;
  for (const item of items) {
    if (item.blockIndex <= caret) active = item.blockIndex;
  }
  return active;
}

export { levelOf as outlineLevel };
