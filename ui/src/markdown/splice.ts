// Writing a changed block against the source it was read from: the parts that did not change (list items,
// quote children, table rows and cells, inline runs of text blocks) are copied as read, with their own
// markers, indentation, delimiters, escapes and line endings; only what changed is written by the writer.
// Every function returns null when it cannot keep the source, and the caller then writes the node anew.
import { Fragment, Mark, type Node as PMNode } from 'prosemirror-model';
import type { PhrasingContent, RootContent } from 'mdast';
import { markdownSchema as schema } from './schema';
import { blockMarkdown, renderPhrasing, renderTree } from './serialize';
import { blockToTree, inlineToTree } from './to-tree';
import { sourceInfo, type InlineRun, type SourceInfo } from './source-map';
import { alignTextToSource } from './text-source';
import { inlineAtoms, type Atom } from './same-content';
import type { MarkdownStyle } from './types';

export interface SpliceContext {
  body: string;
  style: MarkdownStyle;
  /** How changed text blocks keep their unchanged inline runs: `cut` also cuts a text run around the
   *  change, `runs` keeps whole unchanged runs only, `none` writes changed text blocks anew. */
  inline: 'cut' | 'runs' | 'none';
}

/**
 * The text of `node` in place of the source of `old` (body.slice(start, end) of `old`), keeping what did
 * not change. `prefix` is what stands before each continuation line of the node (the quote markers and
 * indentation of its containers, as read). Null when the source cannot be kept.
 */
export function writeAgainst(
  node: PMNode,
  old: PMNode,
  ctx: SpliceContext,
  prefix: string,
): string | null {
  const info = sourceInfo(old);
  if (!info) return null;
  if (node === old) return ctx.body.slice(info.start, info.end);
  if (node.type !== old.type) return null;
  switch (node.type.name) {
    case 'paragraph':
    case 'heading':
      return sameAttrs(node, old) ? writeTextBlock(node, old, info, ctx, prefix, null) : null;
    case 'list':
      return node.attrs.kind === old.attrs.kind &&
        node.attrs.start === old.attrs.start &&
        !hasAligned(node)
        ? writeChildren(node, old, info, ctx, 'list')
        : null;
    case 'listItem':
      return sameAttrs(node, old) ? writeChildren(node, old, info, ctx, 'item') : null;
    case 'blockquote':
    case 'callout':
    case 'detailsBlock':
      return sameAttrs(node, old) ? writeChildren(node, old, info, ctx, 'block') : null;
    case 'table':
      return writeTable(node, old, info, ctx);
    default:
      return node.eq(old) ? ctx.body.slice(info.start, info.end) : null;
  }
}

function sameAttrs(a: PMNode, b: PMNode): boolean {
  return JSON.stringify(a.attrs) === JSON.stringify(b.attrs);
}

function hasAligned(list: PMNode): boolean {
  let aligned = false;
  list.forEach((item) => (aligned ||= !!item.attrs.aligned));
  return aligned;
}

function children(node: PMNode): PMNode[] {
  const out: PMNode[] = [];
  node.forEach((child) => out.push(child));
  return out;
}

function lineStart(body: string, offset: number): number {
  const nl = body.lastIndexOf('\n', offset - 1);
  return nl < 0 ? (body.startsWith('\uFEFF') ? 1 : 0) : nl + 1;
}

/** The continuation prefix matching the text before `offset` on its line: quote markers and tabs kept,
 *  everything else (list markers, task boxes) turned into spaces. */
function continuationBefore(body: string, offset: number): string {
  return body.slice(lineStart(body, offset), offset).replace(/[^>\t]/g, ' ');
}

/** Lines after the first get `prefix` (blank lines its trimmed form). */
function indentContinuation(text: string, prefix: string): string {
  if (!prefix || !text.includes('\n')) return text;
  const blank = prefix.replace(/[ \t]+$/, '');
  return text
    .split('\n')
    .map((line, i) => (i === 0 ? line : line === '' ? blank : prefix + line))
    .join('\n');
}

// ---- Containers: children copied or written one by one ----

type ContainerKind = 'list' | 'item' | 'block';

/** For each new child, the index of the old child it continues, or -1 (in increasing order). */
function pairChildren(oldKids: readonly PMNode[], newKids: readonly PMNode[]): number[] {
  const pairs = new Array<number>(newKids.length).fill(-1);
  let prefix = 0;
  const limit = Math.min(oldKids.length, newKids.length);
  while (prefix < limit && oldKids[prefix] === newKids[prefix]) pairs[prefix] = prefix++;
  let suffix = 0;
  while (
    suffix < limit - prefix &&
    oldKids[oldKids.length - 1 - suffix] === newKids[newKids.length - 1 - suffix]
  ) {
    pairs[newKids.length - 1 - suffix] = oldKids.length - 1 - suffix;
    suffix++;
  }
  const a = oldKids.slice(prefix, oldKids.length - suffix);
  const b = newKids.slice(prefix, newKids.length - suffix);
  if (a.length * b.length > 40_000) return pairs;
  // Longest common subsequence of unchanged children, then the holes between paired by type in order.
  const width = b.length + 1;
  const table = new Uint32Array((a.length + 1) * width);
  for (let i = a.length - 1; i >= 0; i--)
    for (let j = b.length - 1; j >= 0; j--)
      table[i * width + j] =
        a[i] === b[j] || a[i].eq(b[j])
          ? table[(i + 1) * width + j + 1] + 1
          : Math.max(table[(i + 1) * width + j], table[i * width + j + 1]);
  let dropped: number[] = [];
  let inserted: number[] = [];
  const closeHole = () => {
    let d = 0;
    for (const j of inserted) {
      let k = d;
      while (k < dropped.length && oldKids[dropped[k]].type !== newKids[j].type) k++;
      if (k < dropped.length) {
        pairs[j] = dropped[k];
        d = k + 1;
      }
    }
    dropped = [];
    inserted = [];
  };
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) {
    if (a[i] === b[j] || a[i].eq(b[j])) {
      closeHole();
      pairs[prefix + j] = prefix + i;
      i++;
      j++;
    } else if (table[(i + 1) * width + j] >= table[i * width + j + 1]) dropped.push(prefix + i++);
    else inserted.push(prefix + j++);
  }
  while (i < a.length) dropped.push(prefix + i++);
  while (j < b.length) inserted.push(prefix + j++);
  closeHole();
  return pairs;
}

function writeChildren(
  node: PMNode,
  old: PMNode,
  info: SourceInfo,
  ctx: SpliceContext,
  kind: ContainerKind,
): string | null {
  const { body } = ctx;
  const oldKids = children(old);
  const newKids = children(node);
  const infos = oldKids.map(sourceInfo);
  if (!infos.length || infos.some((i) => !i)) return null;
  const spans = infos as SourceInfo[];
  for (let k = 0; k < spans.length; k++)
    if (spans[k].start < (k ? spans[k - 1].end : info.start) || spans[k].end > info.end)
      return null;
  const pairs = pairChildren(oldKids, newKids);
  const first = spans[0];
  // What stands before each line of a child: for items the list's own prefix, inside an item its
  // content indentation, inside a quote its markers.
  const linePrefix =
    kind === 'item'
      ? continuationBefore(body, info.start) + ' '.repeat(markerWidth(body, info.start))
      : continuationBefore(body, first.start);
  const gapAfter = (k: number) => body.slice(spans[k].end, spans[k + 1].start);
  const loose = kind === 'list' ? node.attrs.spread === true : kind === 'block' || kind === 'item';
  const synthetic = '\n' + (loose ? linePrefix.replace(/[ \t]+$/, '') + '\n' : '') + linePrefix;
  // Next to a child written anew, list items take a gap of the list as read (tight or loose); other
  // blocks are set apart by a blank line, so that a paragraph never continues into the next block.
  const anyGap = (near: number) =>
    kind !== 'list' || spans.length < 2
      ? synthetic
      : gapAfter(Math.max(0, Math.min(near, spans.length - 2)));

  let out = body.slice(info.start, first.start);
  let previousOld = -1;
  let previousNumber = kind === 'list' ? Number(node.attrs.start) - 1 : 0;
  for (let j = 0; j < newKids.length; j++) {
    const i = pairs[j];
    const child = newKids[j];
    if (j > 0) {
      if (i >= 0 && previousOld >= 0 && i === previousOld + 1) out += gapAfter(previousOld);
      else out += anyGap(previousOld >= 0 ? previousOld : i - 1);
    }
    // Text copied or spliced from the source carries its line prefixes; text written anew gets them.
    let text: string | null = null;
    if (i >= 0) {
      text =
        child === oldKids[i]
          ? body.slice(spans[i].start, spans[i].end)
          : writeAgainst(child, oldKids[i], ctx, childPrefix(body, spans[i], kind, linePrefix));
    }
    const fromSource = text !== null;
    // Ordered items: an item written anew takes the number after the item before it (the list's start
    // when it comes first); the items after it keep their numbers as read, which reads the same, since
    // only the first number of a list counts.
    if (kind === 'list') {
      let read = i >= 0 ? itemNumber(body, spans[i].start) : null;
      // The first number is the list's start: an item that comes first now takes it.
      const start = Number(node.attrs.start);
      if (j === 0 && fromSource && read !== null && read !== start) {
        text = text!.replace(/^\d+/, String(start));
        read = start;
      }
      const number = fromSource && read !== null ? read : previousNumber + 1;
      if (text === null) text = freshItem(node, child, number, body, first.start, ctx.style);
      previousNumber = number;
    }
    if (text === null) text = blockMarkdown(child, ctx.style);
    out += fromSource ? text : indentContinuation(text, linePrefix);
    if (i >= 0) previousOld = i;
  }
  return out + body.slice(spans[spans.length - 1].end, info.end);
}

function childPrefix(
  body: string,
  span: SourceInfo,
  kind: ContainerKind,
  linePrefix: string,
): string {
  if (kind === 'list')
    return continuationBefore(body, span.start) + ' '.repeat(markerWidth(body, span.start));
  return linePrefix;
}

const ITEM_MARKER = /^([-*+]|\d{1,9}[.)])([ \t]*)/;

/** Width of a list item's marker and the spaces after it (at most 4 of them count). */
function markerWidth(body: string, itemStart: number): number {
  const match = ITEM_MARKER.exec(body.slice(itemStart, itemStart + 16));
  if (!match) return 2;
  const spaces =
    match[2].includes('\t') || match[2].length > 4 || match[2].length === 0 ? 1 : match[2].length;
  return match[1].length + spaces;
}

function itemNumber(body: string, itemStart: number): number | null {
  const match = /^(\d{1,9})[.)]/.exec(body.slice(itemStart, itemStart + 12));
  return match ? Number(match[1]) : null;
}

/** A list item written anew, with the marker kind of the list as read and the given number. */
function freshItem(
  list: PMNode,
  item: PMNode,
  number: number,
  body: string,
  firstItemStart: number,
  style: MarkdownStyle,
): string {
  const marker = ITEM_MARKER.exec(body.slice(firstItemStart, firstItemStart + 16))?.[1] ?? '-';
  const ordered = list.attrs.kind === 'ordered';
  const single = schema.node('list', { ...list.attrs, start: ordered ? number : 1 }, [item]);
  const bullet = (ordered ? style.bullet : marker) as MarkdownStyle['bullet'];
  const delimiter = ordered && marker.endsWith(')') ? ')' : '.';
  const tree = blockToTree(single) as RootContent;
  return renderTree({ type: 'root', children: [tree] }, { ...style, bullet }, delimiter).replace(
    /\n+$/,
    '',
  );
}

// ---- Tables: rows and cells ----

function writeTable(
  node: PMNode,
  old: PMNode,
  info: SourceInfo,
  ctx: SpliceContext,
): string | null {
  const { body } = ctx;
  const oldRows = children(old);
  const newRows = children(node);
  const columns = (t: PMNode) => t.firstChild?.childCount ?? 0;
  const aligns = (t: PMNode) => children(t.firstChild!).map((c) => c.attrs.align);
  if (!newRows.length || columns(node) !== columns(old)) return null;
  if (JSON.stringify(aligns(node)) !== JSON.stringify(aligns(old))) return null;
  const spans = oldRows.map(sourceInfo);
  if (spans.some((s) => !s)) return null;
  const rows = spans as SourceInfo[];
  const pairs = pairChildren(oldRows, newRows);
  if (pairs[0] !== 0) return null;
  const prefix = continuationBefore(body, rows[0].start);
  // The delimiter row stands between the header and the first body row.
  const afterHeader =
    rows.length > 1
      ? body.slice(rows[0].end, rows[1].start)
      : body.slice(rows[0].end, info.end) + '\n' + prefix;
  let out = body.slice(info.start, rows[0].start);
  let previousOld = -1;
  for (let j = 0; j < newRows.length; j++) {
    const i = pairs[j];
    if (j === 1) out += afterHeader;
    else if (j > 1)
      out +=
        i >= 0 && i === previousOld + 1
          ? body.slice(rows[previousOld].end, rows[i].start)
          : '\n' + prefix;
    const row = newRows[j];
    let text: string | null = null;
    if (i >= 0)
      text =
        row === oldRows[i]
          ? body.slice(rows[i].start, rows[i].end)
          : writeRow(row, oldRows[i], ctx);
    out += text ?? freshRow(row, ctx.style);
    if (i >= 0) previousOld = i;
  }
  if (newRows.length === 1 && rows.length > 1) out += afterHeader.replace(/\n[^\n]*$/, '');
  return out + (rows.length > 1 ? body.slice(rows[rows.length - 1].end, info.end) : '');
}

function writeRow(row: PMNode, old: PMNode, ctx: SpliceContext): string | null {
  if (row.childCount !== old.childCount) return null;
  let out = '';
  for (let c = 0; c < row.childCount; c++) {
    const cell = row.child(c);
    const before = old.child(c);
    const span = sourceInfo(before);
    if (!span) return null;
    if (cell === before || cell.eq(before)) {
      out += ctx.body.slice(span.start, span.end);
      continue;
    }
    if (cell.childCount !== 1 || before.childCount !== 1) return null;
    const source = ctx.body.slice(span.start, span.end);
    const spliced = writeAgainstCell(cell.firstChild!, before.firstChild!, ctx);
    out +=
      spliced ??
      (source.startsWith('|') ? '| ' : ' ') +
        cellText(cell, ctx.style) +
        (c === row.childCount - 1 && /\|[ \t]*$/.test(source) ? ' |' : ' ');
  }
  return out;
}

function writeAgainstCell(paragraph: PMNode, old: PMNode, ctx: SpliceContext): string | null {
  const info = sourceInfo(old);
  if (!info) return null;
  return writeTextBlock(paragraph, old, info, ctx, '', ['tableCell']);
}

function cellText(cell: PMNode, style: MarkdownStyle): string {
  const children: PhrasingContent[] = [];
  cell.forEach((paragraph, _, p) => {
    if (p > 0) children.push({ type: 'text', value: ' ' });
    children.push(...inlineToTree(paragraph));
  });
  return renderPhrasing(children, ['tableCell'], style);
}

function freshRow(row: PMNode, style: MarkdownStyle): string {
  const cells: string[] = [];
  row.forEach((cell) => cells.push(cellText(cell, style)));
  return '| ' + cells.join(' | ') + ' |';
}

// ---- Text blocks: unchanged inline runs copied ----

function writeTextBlock(
  node: PMNode,
  old: PMNode,
  info: SourceInfo,
  ctx: SpliceContext,
  prefix: string,
  constructs: string[] | null,
): string | null {
  const runs = info.runs;
  if (ctx.inline === 'none' || !runs || !runs.length) return null;
  const { body } = ctx;
  const head = body.slice(info.start, runs[0].start);
  const tail = body.slice(runs[runs.length - 1].end, info.end);
  const pieces = spliceRuns(old.content, node.content, runs, [], ctx, prefix);
  if (!pieces) return null;
  const construct =
    constructs ??
    (node.type.name === 'heading'
      ? [tail.includes('\n') ? 'headingSetext' : 'headingAtx']
      : ['paragraph']);
  return head + renderPhrasing(pieces, construct, ctx.style) + tail;
}

function sameAtom(a: Atom, b: Atom): boolean {
  if (a.char !== undefined) return a.char === b.char && Mark.sameSet(a.marks, b.marks);
  return b.node !== undefined && a.node!.eq(b.node);
}

function raw(value: string): PhrasingContent {
  return { type: 'raw', value };
}

// The writer's nodes for a changed stretch of content: the marks of enclosing runs whose delimiters are
// copied are left out; inside containers, its line breaks are followed by the continuation prefix.
function fresh(content: Fragment, strip: readonly Mark[], prefix: string): PhrasingContent[] {
  const nodes: PMNode[] = [];
  content.forEach((child) => {
    let marks = child.marks;
    for (const mark of strip) marks = marks.filter((m) => !m.eq(mark));
    nodes.push(child.mark(marks));
  });
  const tree = inlineToTree(schema.node('paragraph', null, nodes));
  return prefix ? tree.map((n) => prefixBreaks(n, prefix)).flat() : tree;
}

function prefixBreaks(node: PhrasingContent, prefix: string): PhrasingContent[] {
  if (node.type === 'text' && node.value.includes('\n')) {
    const parts = node.value.split('\n');
    return parts.flatMap((part, i) => [
      ...(i ? [raw('\n' + prefix)] : []),
      ...(part ? [{ type: 'text', value: part } as PhrasingContent] : []),
    ]);
  }
  if (node.type === 'break')
    return [raw((node.hardBreakStyle === 'backslash' ? '\\\n' : '  \n') + prefix)];
  if ('children' in node)
    return [
      {
        ...node,
        children: (node.children as PhrasingContent[]).flatMap((c) => prefixBreaks(c, prefix)),
      } as PhrasingContent,
    ];
  return [node];
}

/**
 * The phrasing nodes of `next` (the new content of a text block, or of one mark run in it) against
 * `previous` (the content as read, made of `runs`): runs outside the changed stretch are copied as raw
 * source, a mark run that holds the whole change keeps its delimiters, a text run is cut inside.
 */
function spliceRuns(
  previous: Fragment,
  next: Fragment,
  runs: InlineRun[],
  strip: readonly Mark[],
  ctx: SpliceContext,
  prefix: string,
): PhrasingContent[] | null {
  const { body } = ctx;
  const a = inlineAtoms(previous);
  const b = inlineAtoms(next);
  const limit = Math.min(a.length, b.length);
  let p = 0;
  while (p < limit && sameAtom(a[p], b[p])) p++;
  let q = 0;
  while (q < limit - p && sameAtom(a[a.length - 1 - q], b[b.length - 1 - q])) q++;
  const oldEnd = a.length - q;
  const newEnd = b.length - q;
  const delta = b.length - a.length;
  if (p === a.length && p === b.length) return runs.map((r) => raw(body.slice(r.start, r.end)));

  // Runs with their positions in the old content.
  const placed: { run: InlineRun; from: number; to: number }[] = [];
  let at = 0;
  for (const run of runs) {
    placed.push({ run, from: at, to: at + run.size });
    at += run.size;
  }
  const insertion = p === oldEnd;
  const touched = placed.filter(({ from, to }) =>
    insertion ? from < p && to > p : from < oldEnd && to > p,
  );
  const copy = (list: typeof placed) => list.map(({ run }) => raw(body.slice(run.start, run.end)));
  // Keeping whole runs only: text put between two runs is written together with both of them (their
  // delimiters may read differently next to it).
  if (!touched.length && ctx.inline === 'runs')
    touched.push(...placed.filter(({ from, to }) => to === p || from === p));
  if (!touched.length) {
    const before = placed.filter(({ to }) => to <= p);
    const after = placed.filter(({ from }) => from >= oldEnd);
    return [...copy(before), ...fresh(next.cut(p, newEnd), strip, prefix), ...copy(after)];
  }
  const first = touched[0];
  const last = touched[touched.length - 1];
  const before = placed.filter(({ to }) => to <= first.from);
  const after = placed.filter(({ from }) => from >= last.to);
  if (first === last) {
    const { run, from, to } = first;
    if (run.kind === 'mark' && run.mark && run.children?.length) {
      let marked = to + delta > from;
      next.nodesBetween(from, to + delta, (child) => {
        if (child.isInline && !run.mark!.isInSet(child.marks)) marked = false;
      });
      if (marked) {
        const inner = spliceRuns(
          previous.cut(from, to),
          next.cut(from, to + delta),
          run.children,
          [...strip, run.mark],
          ctx,
          prefix,
        );
        if (inner) {
          const open = body.slice(run.start, run.children[0].start);
          const close = body.slice(run.children[run.children.length - 1].end, run.end);
          return [...copy(before), raw(open), ...inner, raw(close), ...copy(after)];
        }
      }
    }
    if (run.kind === 'text' && run.value !== undefined && ctx.inline === 'cut') {
      const map = alignTextToSource(run.value, body.slice(run.start, run.end));
      const cutFrom = map?.[p - from] ?? -1;
      const cutTo = map?.[oldEnd - from] ?? -1;
      if (cutFrom >= 0 && cutTo >= 0) {
        const head = body.slice(run.start, run.start + cutFrom);
        const tail = body.slice(run.start + cutTo, run.end);
        return [
          ...copy(before),
          ...(head ? [raw(head)] : []),
          ...fresh(next.cut(p, newEnd), strip, prefix),
          ...(tail ? [raw(tail)] : []),
          ...copy(after),
        ];
      }
    }
  }
  return [
    ...copy(before),
    ...fresh(next.cut(first.from, last.to + delta), strip, prefix),
    ...copy(after),
  ];
}
