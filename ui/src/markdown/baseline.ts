// The baseline of the text as opened, and saving against it: unchanged top-level blocks are copied from
// the text as read (with their line endings and the lines between them); only changed blocks are written.
import type { Node as PMNode } from 'prosemirror-model';
import type { Root } from 'mdast';
import { parseMarkdownTree } from './parse';
import { blockMarkdown, renderMarkdown } from './serialize';
import { rememberDocument, treeToDocument } from './to-document';
import type { Baseline, BaselineResult, BlockSpan, MarkdownStyle } from './types';

/** Subsequence tables above this many cells are refused (full serialisation instead). */
export const MAX_LCS_CELLS = 1_000_000;

interface LineTable {
  /** Offset of the first character of each line (index 0 = line 1). */
  starts: number[];
  /** Offset just after the text of each line (before its line break). */
  ends: number[];
  /** "\r\n" when the body contains one, else "\n". */
  nl: string;
  /** Whether every block of the baseline ends on a line before the next one starts. */
  apart?: boolean;
}

const lineTables = new WeakMap<Baseline, LineTable>();

function buildLineTable(body: string): LineTable {
  const starts = [0];
  const ends: number[] = [];
  for (let nl = body.indexOf('\n'); nl >= 0; nl = body.indexOf('\n', nl + 1)) {
    ends.push(nl > 0 && body.charCodeAt(nl - 1) === 13 ? nl - 1 : nl);
    starts.push(nl + 1);
  }
  ends.push(body.length);
  return { starts, ends, nl: body.includes('\r\n') ? '\r\n' : '\n' };
}

function lineTableOf(baseline: Baseline): LineTable {
  let table = lineTables.get(baseline);
  if (!table) lineTables.set(baseline, (table = buildLineTable(baseline.body)));
  if (table.apart === undefined) {
    const spans = baseline.spans;
    table.apart = spans.every((span, k) => k === 0 || span.startLine > spans[k - 1].endLine);
  }
  return table;
}

function emptyBaseline(body: string): Baseline {
  return { body, spans: [], blocks: [], hasReferences: false };
}

/** Parses a body and remembers its top-level blocks; `ok` false (and no block map) when parsing throws. */
export function buildBaseline(body: string): BaselineResult {
  try {
    return baselineFromTree(parseMarkdownTree(body), body);
  } catch {
    return { ok: false, baseline: emptyBaseline(body) };
  }
}

/** The baseline of a tree that `parseMarkdownTree` made of `body` (throws like `treeToDocument`). */
export function baselineFromTree(tree: Root, body: string): BaselineResult & { doc: PMNode } {
  const hasReferences = tree.children.some(
    (n) => n.type === 'definition' || n.type === 'footnoteDefinition',
  );
  const doc = treeToDocument(tree, body);
  rememberDocument(body, doc);
  const blocks: PMNode[] = [];
  doc.forEach((node) => blocks.push(node));
  let spans: BlockSpan[] = [];
  // A lone carriage return is a line ending to the parser but not to the line table: no block map then.
  const paired =
    tree.children.length === blocks.length &&
    !/\r(?!\n)/.test(body) &&
    tree.children.every(
      (n) =>
        n.position && n.position.start.line >= 1 && n.position.end.line >= n.position.start.line,
    );
  if (paired)
    spans = tree.children.map((n) => ({
      startLine: n.position!.start.line,
      endLine: n.position!.end.line,
    }));
  const baseline: Baseline = { body, spans, blocks: spans.length ? blocks : [], hasReferences };
  if (spans.length) lineTables.set(baseline, buildLineTable(body));
  return { ok: true, baseline, doc };
}

/** Baseline blocks `from`…`to` (inclusive) copied from the text, or a current block written by the
 *  serializer. A current block that takes the place of dropped baseline blocks keeps the line breaks that
 *  stood before the first and after the last of them (`before`, `after`: their baseline indices). */
type Item = { from: number; to: number } | { node: PMNode; before?: number; after?: number };

const BOM = '\uFEFF';

/** The Markdown text of `doc`, copying every block that is unchanged since `baseline` from its text. */
export function serializeIncremental(
  doc: PMNode,
  baseline: Baseline,
  style: MarkdownStyle,
): string {
  const text = writeIncremental(doc, baseline, style);
  // A byte-order mark read at the top stays there, whatever happened to the first block.
  return baseline.body.startsWith(BOM) && !text.startsWith(BOM) ? BOM + text : text;
}

function writeIncremental(doc: PMNode, baseline: Baseline, style: MarkdownStyle): string {
  const base = baseline.blocks;
  const spans = baseline.spans;
  if (
    baseline.hasReferences ||
    !spans.length ||
    spans.length !== base.length ||
    doc.childCount === 0
  ) {
    return renderMarkdown(doc, style);
  }
  const current = doc.content.content;
  // Unchanged blocks keep their node objects, so most comparisons never need the blocks' text.
  const same = (a: PMNode, b: PMNode) =>
    a === b || blockMarkdown(a, style) === blockMarkdown(b, style);

  let prefix = 0;
  const limit = Math.min(base.length, current.length);
  while (prefix < limit && same(base[prefix], current[prefix])) prefix++;
  let suffix = 0;
  while (
    suffix < limit - prefix &&
    same(base[base.length - 1 - suffix], current[current.length - 1 - suffix])
  ) {
    suffix++;
  }
  const middle = pairMiddle(base, current, prefix, suffix, style);
  if (!middle) return renderMarkdown(doc, style);

  const items: Item[] = [];
  if (prefix) items.push({ from: 0, to: prefix - 1 });
  for (const item of middle) {
    const last = items[items.length - 1];
    if ('from' in item && last && 'from' in last && last.to === item.from - 1) last.to = item.to;
    else items.push(item);
  }
  if (suffix) {
    const from = base.length - suffix;
    const last = items[items.length - 1];
    if (last && 'from' in last && last.to === from - 1) last.to = base.length - 1;
    else items.push({ from, to: base.length - 1 });
  }
  return writeItems(items, baseline, style);
}

// Pairs the blocks between the common prefix and suffix by a longest common subsequence of their texts.
function pairMiddle(
  base: readonly PMNode[],
  current: readonly PMNode[],
  prefix: number,
  suffix: number,
  style: MarkdownStyle,
): Item[] | null {
  const a = base.slice(prefix, base.length - suffix).map((n) => blockMarkdown(n, style));
  const b = current.slice(prefix, current.length - suffix);
  const bText = b.map((n) => blockMarkdown(n, style));
  const n = a.length;
  const m = b.length;
  if ((n + 1) * (m + 1) > MAX_LCS_CELLS) return null;
  const width = m + 1;
  const table = new Uint32Array((n + 1) * width);
  for (let i = n - 1; i >= 0; i--) {
    for (let j = m - 1; j >= 0; j--) {
      table[i * width + j] =
        a[i] === bText[j]
          ? table[(i + 1) * width + j + 1] + 1
          : Math.max(table[(i + 1) * width + j], table[i * width + j + 1]);
    }
  }
  const items: Item[] = [];
  let dropped: number[] = [];
  let inserted: PMNode[] = [];
  const closeHole = () => {
    inserted.forEach((node, t) => {
      const item: Item = { node };
      if (t === 0 && dropped.length) item.before = dropped[0];
      if (t === inserted.length - 1 && dropped.length) item.after = dropped[dropped.length - 1];
      items.push(item);
    });
    dropped = [];
    inserted = [];
  };
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    if (a[i] === bText[j]) {
      closeHole();
      items.push({ from: prefix + i, to: prefix + i });
      i++;
      j++;
    } else if (table[(i + 1) * width + j] >= table[i * width + j + 1]) dropped.push(prefix + i++);
    else inserted.push(b[j++]);
  }
  while (i < n) dropped.push(prefix + i++);
  while (j < m) inserted.push(b[j++]);
  closeHole();
  return items;
}

function writeItems(items: Item[], baseline: Baseline, style: MarkdownStyle): string {
  const { body, spans } = baseline;
  const lines = lineTableOf(baseline);
  const last = spans.length - 1;
  const start = (k: number) => lines.starts[spans[k].startLine - 1];
  const end = (k: number) => lines.ends[spans[k].endLine - 1];
  // Whether baseline blocks k and k + 1 are on lines of their own (then the text between them is the gap
  // as read).
  const apart = (k: number) => spans[k + 1].startLine > spans[k].endLine;
  const gap = (k: number) => (apart(k) ? body.slice(end(k), start(k + 1)) : null);
  const blank = lines.nl + lines.nl;
  // Pieces are concatenated rather than joined: unchanged runs are long slices of the body, and the
  // result shares them until it is flattened (written out).
  let out = '';
  let previous: Item | null = null;
  let sliceFrom = -1;
  items.forEach((item, index) => {
    const final = index === items.length - 1;
    if ('from' in item) {
      if (previous === null) sliceFrom = item.from === 0 ? 0 : start(item.from);
      else if ('from' in previous) {
        out += previous.to === item.from - 1 ? lines.nl : blank;
        sliceFrom = start(item.from);
      } else {
        out += previous.after === item.from - 1 ? (gap(item.from - 1) ?? blank) : blank;
        sliceFrom = start(item.from);
      }
      // A run is one slice of the body, gaps included, unless two of its blocks share a line.
      if (!lines.apart) {
        for (let k = item.from; k < item.to; k++) {
          if (apart(k)) continue;
          out += body.slice(sliceFrom, end(k)) + lines.nl;
          sliceFrom = start(k + 1);
        }
      }
      out += body.slice(sliceFrom, final && item.to === last ? body.length : end(item.to));
    } else {
      if (previous === null) {
        if (item.before === 0) out += body.slice(0, start(0));
      } else if ('from' in previous && item.before === previous.to + 1) {
        out += gap(previous.to) ?? blank;
      } else out += blank;
      out += blockMarkdown(item.node, style);
      if (final && item.after === last) out += body.slice(end(last));
    }
    previous = item;
  });
  return out;
}
