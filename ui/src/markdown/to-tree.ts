// Editor document to the writer's syntax tree: marks become nested phrasing nodes again.
import type { Mark, Node as PMNode } from 'prosemirror-model';
import type {
  ListItem,
  PhrasingContent,
  Root,
  RootContent,
  TableCell,
  TableRow,
  Text,
} from 'mdast';
import type { InlineMath, Math } from 'mdast-util-math';
import type { MathStyle } from './types';

/** The writer's tree of a document (own node types `raw`, `callout`, `quoteCallout`, `detailsBlock`,
 *  `alignedText` included). */
export function documentToTree(doc: PMNode): Root {
  return { type: 'root', children: blocksToTree(doc) };
}

/** The writer's tree node of one top-level block. */
export function blockToTree(node: PMNode): RootContent | null {
  switch (node.type.name) {
    case 'paragraph':
      return { type: 'paragraph', children: inlineToTree(node) };
    case 'heading':
      return { type: 'heading', depth: clampDepth(node.attrs.level), children: inlineToTree(node) };
    case 'blockquote':
      return { type: 'blockquote', children: blocksToTree(node) as never };
    case 'list':
      return listToTree(node);
    case 'codeBlock':
      return {
        type: 'code',
        lang: node.attrs.lang,
        meta: node.attrs.meta,
        value: node.textContent,
      };
    case 'horizontalRule':
      return { type: 'thematicBreak' };
    case 'table':
      return tableToTree(node);
    case 'sourceSection':
      return { type: 'raw', value: node.textContent };
    case 'rawBlock':
      return { type: 'raw', value: node.attrs.value };
    case 'detailsBlock':
      return {
        type: 'detailsBlock',
        head: node.attrs.head,
        close: node.attrs.close,
        summary: node.attrs.summary,
        open: node.attrs.open,
        children: blocksToTree(node),
      };
    case 'callout':
      return node.attrs.syntax === 'quote'
        ? { type: 'quoteCallout', open: node.attrs.open, children: blocksToTree(node) }
        : {
            type: 'callout',
            open: node.attrs.open,
            close: node.attrs.close,
            children: blocksToTree(node),
          };
    case 'mathBlock': {
      const math: Math = {
        type: 'math',
        value: node.attrs.value,
        mathStyle: mathStyleOf(node.attrs.style),
      };
      return math;
    }
    default:
      return null;
  }
}

function clampDepth(level: unknown): 1 | 2 | 3 | 4 | 5 | 6 {
  const n = Math.round(Number(level));
  return (Number.isFinite(n) ? Math.min(6, Math.max(1, n)) : 1) as 1 | 2 | 3 | 4 | 5 | 6;
}

function mathStyleOf(style: unknown): MathStyle {
  return style === 'bracket' || style === 'paren' ? style : 'dollar';
}

function blocksToTree(parent: PMNode): RootContent[] {
  const out: RootContent[] = [];
  parent.forEach((child) => {
    const node = blockToTree(child);
    if (node) out.push(node);
  });
  return out;
}

function isEmpty(node: PMNode): boolean {
  let empty = true;
  node.descendants((child) => {
    if (child.isText ? child.text !== '' : child.isAtom || child.isLeaf) empty = false;
    return empty;
  });
  return empty;
}

function listToTree(node: PMNode): RootContent {
  const spread = node.attrs.spread;
  const ordered = node.attrs.kind === 'ordered';
  const children: (ListItem | RootContent)[] = [];
  node.forEach((item) => {
    const content = blocksToTree(item);
    if (item.attrs.aligned) {
      const hasList = content.some((c) => c.type === 'list');
      if (!hasList) {
        if (!isEmpty(item)) children.push({ type: 'alignedText', children: content });
        return;
      }
    }
    const li: ListItem = { type: 'listItem', children: content as ListItem['children'] };
    if (typeof item.attrs.checked === 'boolean') li.checked = item.attrs.checked;
    // Items inherit the list's looseness so that a tight list stays tight when written.
    if (typeof spread === 'boolean') li.spread = spread;
    children.push(li);
  });
  const list: Extract<RootContent, { type: 'list' }> = {
    type: 'list',
    ordered,
    children: children as ListItem[],
  };
  if (ordered) list.start = Number(node.attrs.start);
  if (typeof spread === 'boolean') list.spread = spread;
  return list;
}

function tableToTree(node: PMNode): RootContent {
  const rows: TableRow[] = [];
  let align: (string | null)[] = [];
  node.forEach((row, _, r) => {
    const cells: TableCell[] = [];
    row.forEach((cell) => {
      if (r === 0) align.push(cell.attrs.align ?? null);
      const children: PhrasingContent[] = [];
      cell.forEach((paragraph, __, p) => {
        if (p > 0) children.push({ type: 'text', value: ' ' });
        children.push(...inlineToTree(paragraph));
      });
      cells.push({ type: 'tableCell', children });
    });
    rows.push({ type: 'tableRow', children: cells });
  });
  const table: Extract<RootContent, { type: 'table' }> = { type: 'table', children: rows };
  if (align.some((a) => a !== null)) table.align = align as ('left' | 'right' | 'center' | null)[];
  else align = [];
  return table;
}

// ---- Inline content: flat items with marks, regrouped into nested mark nodes ----

interface Item {
  /** A text run, or a leaf node of the writer's tree. */
  text?: string;
  node?: PhrasingContent;
  marks: readonly Mark[];
}

/** The writer's phrasing nodes of a text block's inline content. */
export function inlineToTree(parent: PMNode): PhrasingContent[] {
  const items: Item[] = [];
  parent.forEach((child) => {
    if (child.isText) {
      items.push({ text: child.text ?? '', marks: child.marks });
      return;
    }
    const node = leafToTree(child);
    if (node) items.push({ node, marks: child.marks });
  });
  return mergeTexts(group(breaksOutOfEdges(items)));
}

const EDGE_MARKS = new Set(['em', 'strong', 'strike']);

// A hard break at the start or end of emphasis, strong or strikethrough is written outside it, like the
// spaces there (`*  \nx*` would not be emphasis); the mark on a break shows nothing.
function breaksOutOfEdges(items: Item[]): Item[] {
  const has = (k: number, mark: Mark) => k >= 0 && k < items.length && mark.isInSet(items[k].marks);
  for (let changed = true; changed;) {
    changed = false;
    items.forEach((item, k) => {
      if (item.node?.type !== 'break') return;
      for (const mark of item.marks) {
        if (!EDGE_MARKS.has(mark.type.name) || (has(k - 1, mark) && has(k + 1, mark))) continue;
        item.marks = mark.removeFromSet(item.marks);
        changed = true;
      }
    });
  }
  return items;
}

function leafToTree(node: PMNode): PhrasingContent | null {
  switch (node.type.name) {
    case 'image':
      return { type: 'image', url: node.attrs.src, alt: node.attrs.alt, title: node.attrs.title };
    case 'hardBreak':
      return {
        type: 'break',
        hardBreakStyle: node.attrs.style === 'backslash' ? 'backslash' : 'space',
      };
    case 'rawInline':
      return { type: 'raw', value: node.attrs.value };
    case 'mathInline': {
      const math: InlineMath = {
        type: 'inlineMath',
        value: node.attrs.value,
        delimiters: Number(node.attrs.delimiters) || 1,
        mathStyle: mathStyleOf(node.attrs.style),
      };
      return math;
    }
    default:
      return null;
  }
}

function text(value: string): Text {
  return { type: 'text', value };
}

function emit(item: Item): PhrasingContent {
  return item.node ?? text(item.text ?? '');
}

const EDGE_SPACE_START = /^[ \t]+/;
const EDGE_SPACE_END = /[ \t]+$/;

function group(items: Item[]): PhrasingContent[] {
  const out: PhrasingContent[] = [];
  let i = 0;
  while (i < items.length) {
    const item = items[i];
    if (item.marks.length === 0) {
      out.push(emit(item));
      i++;
      continue;
    }
    const mark = outerMark(items, i);
    let run: Item[] = [];
    const code = mark.type.name === 'code';
    while (
      i < items.length &&
      items[i].marks.some((m) => m.eq(mark)) &&
      // Inline code holds plain text only: an item with other marks left opens them outside it.
      (!code || items[i].marks.length === 1)
    ) {
      run.push({ ...items[i], marks: items[i].marks.filter((m) => !m.eq(mark)) });
      i++;
    }
    const name = mark.type.name;
    let before = '';
    let after = '';
    // Spaces are content in inline code, and its writer pads them itself.
    if (name !== 'link' && name !== 'font' && name !== 'code') {
      ({ run, before, after } = trimRun(run));
      if (before) out.push(text(before));
      if (run.length === 0) {
        if (after) out.push(text(after));
        continue;
      }
    }
    out.push(...wrap(mark, run));
    if (after) out.push(text(after));
  }
  return out;
}

// The mark to open at `items[i]`: the one that runs furthest from there (so `***A* *B* c**` keeps strong
// around all of it, and a link whose text holds code stays one link). Code is always innermost: its
// content is plain text.
function outerMark(items: Item[], i: number): Mark {
  let best: Mark | null = null;
  let bestLength = -1;
  for (const mark of items[i].marks) {
    if (mark.type.name === 'code' && items[i].marks.length > 1) continue;
    let k = i;
    while (k < items.length && items[k].marks.some((m) => m.eq(mark))) k++;
    if (k - i > bestLength) {
      best = mark;
      bestLength = k - i;
    }
  }
  return best ?? items[i].marks[0];
}

// Leading and trailing spaces of a marked run are written outside the mark (`* a*` would not be emphasis).
function trimRun(run: Item[]): { run: Item[]; before: string; after: string } {
  const items = run.map((item) => ({ ...item }));
  let before = '';
  let after = '';
  const first = items[0];
  if (first && first.text !== undefined) {
    before = EDGE_SPACE_START.exec(first.text)?.[0] ?? '';
    first.text = first.text.slice(before.length);
  }
  const last = items[items.length - 1];
  if (last && last.text !== undefined) {
    after = EDGE_SPACE_END.exec(last.text)?.[0] ?? '';
    last.text = last.text.slice(0, last.text.length - after.length);
  }
  const kept = items.filter((item) => item.text === undefined || item.text !== '');
  return { run: kept, before, after };
}

function wrap(mark: Mark, run: Item[]): PhrasingContent[] {
  switch (mark.type.name) {
    case 'code':
      return [codeNode(run)];
    case 'link':
      return [
        { type: 'link', url: mark.attrs.href, title: mark.attrs.title, children: group(run) },
      ];
    case 'underline':
      return [{ type: 'raw', value: '<u>' }, ...group(run), { type: 'raw', value: '</u>' }];
    case 'font':
      return [
        { type: 'raw', value: mark.attrs.open || '<font>' },
        ...group(run),
        { type: 'raw', value: '</font>' },
      ];
    case 'em':
      return [{ type: 'emphasis', children: group(run) }];
    case 'strong':
      return [{ type: 'strong', children: group(run) }];
    case 'strike':
      return [{ type: 'delete', children: group(run) }];
    default:
      return group(run);
  }
}

// Inline code carries only the marks that all of its text shares, outermost link first.
function codeNode(run: Item[]): PhrasingContent {
  const texts = run.filter((item) => item.text !== undefined);
  let node: PhrasingContent = {
    type: 'inlineCode',
    value: texts.map((item) => item.text).join(''),
  };
  const shared = (name: string): Mark | undefined => {
    const mark = texts[0]?.marks.find((m) => m.type.name === name);
    return mark && texts.every((item) => item.marks.some((m) => m.eq(mark))) ? mark : undefined;
  };
  for (const name of ['em', 'strong', 'strike', 'link']) {
    const mark = shared(name);
    if (!mark) continue;
    if (name === 'link')
      node = { type: 'link', url: mark.attrs.href, title: mark.attrs.title, children: [node] };
    else
      node = {
        type: name === 'em' ? 'emphasis' : name === 'strong' ? 'strong' : 'delete',
        children: [node],
      };
  }
  return node;
}

function mergeTexts(nodes: PhrasingContent[]): PhrasingContent[] {
  const out: PhrasingContent[] = [];
  for (const node of nodes) {
    const prev = out[out.length - 1];
    if (node.type === 'text' && prev?.type === 'text') prev.value += node.value;
    else {
      if ('children' in node)
        node.children = mergeTexts(node.children as PhrasingContent[]) as never;
      out.push(node);
    }
  }
  return out;
}
