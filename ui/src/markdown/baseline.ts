// The baseline of the text as opened, and saving against it: unchanged top-level blocks are copied from
// the text as read (with their line endings and the lines between them); only changed blocks are written.
import type { Node as PMNode } from 'prosemirror-model';
import type { Root } from 'mdast';
import { parseMarkdownTree } from './parse';
import {
  blockMarkdown,
  definitionSources,
  documentDefinitions,
  renderMarkdown,
  renderTree,
  withDefinitions,
} from './serialize';
import { rememberDocument, treeToDocument } from './to-document';
import { blockToTree } from './to-tree';
import { writeAgainst, type SpliceContext } from './splice';
import { closerOfOpenBlock } from './open-blocks';
import { sourceInfo } from './source-map';
import { sameContent } from './same-content';
import { expandSection, isPendingSection, lazyBaseline } from './lazy-sections';
import { firstPartOfRun, foldOpened, isRun, registerBlocks, unfoldRun } from './section-runs';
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
  /** Number of spans `apart` was found for: parsing a placeholder of a long text adds spans. */
  apartOf?: number;
}

const lineTables = new WeakMap<Baseline, LineTable>();

// A byte-order mark stands before the first line: it belongs to no block and is written once, at the top.
function buildLineTable(body: string): LineTable {
  const starts = [body.startsWith(BOM) ? 1 : 0];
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
  if (table.apart === undefined || table.apartOf !== baseline.spans.length) {
    const spans = baseline.spans;
    table.apartOf = spans.length;
    table.apart = spans.every((span, k) => k === 0 || span.startLine > spans[k - 1].endLine);
  }
  return table;
}

function emptyBaseline(body: string): Baseline {
  return { body, spans: [], blocks: [], hasReferences: false };
}

/** Placeholders of a long text left apart at the top when the rest is folded into runs: the first
 *  screens below the parsed part. */
const OPEN_PLACEHOLDERS = 4;

/** Parses a body and remembers its top-level blocks; `ok` false (and no block map) when parsing throws. */
export function buildBaseline(body: string): BaselineResult {
  try {
    const lazy = lazyBaseline(body);
    if (lazy) {
      registerBlocks(lazy.baseline);
      rememberDocument(body, foldOpened(lazy.doc, OPEN_PLACEHOLDERS), lazy.baseline);
      return { ok: true, baseline: lazy.baseline };
    }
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
  const blocks: PMNode[] = [];
  doc.forEach((node) => blocks.push(node));
  let spans: BlockSpan[] = [];
  // A lone carriage return is a line ending to the parser but not to the line table: no block map then.
  const paired =
    tree.children.length === blocks.length &&
    !/\r(?!\n)/.test(body) &&
    tree.children.every(
      (n, k) =>
        n.position &&
        n.position.start.line >= 1 &&
        n.position.end.line >= n.position.start.line &&
        // Blocks that overlap (a definition read out of a setext heading's lines) cannot be copied apart.
        (k === 0 || n.position.start.offset! >= tree.children[k - 1].position!.end.offset!),
    );
  if (paired)
    spans = tree.children.map((n) => ({
      startLine: n.position!.start.line,
      endLine: n.position!.end.line,
    }));
  const baseline: Baseline = { body, spans, blocks: spans.length ? blocks : [], hasReferences };
  if (spans.length) lineTables.set(baseline, buildLineTable(body));
  rememberDocument(body, doc, baseline);
  return { ok: true, baseline, doc };
}

/** Baseline blocks `from`…`to` (inclusive) copied from the text, or a current block. A current block that
 *  takes the place of dropped baseline blocks keeps the line breaks that stood before the first and after
 *  the last of them (`before`, `after`: their baseline indices). `text`: its Markdown when it is not the
 *  writer's (`blockMarkdown`), e.g. a changed block that kept its unchanged parts, or a moved block;
 *  `copyOf`: the baseline block whose text it is. */
type Item =
  | { from: number; to: number }
  | {
      node: PMNode;
      before?: number;
      after?: number;
      text?: string;
      copyOf?: number;
      /** The indented code block after it must be fenced. */
      fenceNext?: boolean;
    };

const BOM = '\uFEFF';

/** The Markdown text of `doc`, copying every block that is unchanged since `baseline` from its text. */
export function serializeIncremental(
  doc: PMNode,
  baseline: Baseline,
  style: MarkdownStyle,
): string {
  settleSections(doc, baseline);
  return withDefinitions(definitionLabels(baseline, doc), () => {
    const text = writeIncremental(doc, baseline, style);
    // A byte-order mark read at the top stays there, whatever happened to the first block.
    return baseline.body.startsWith(BOM) && !text.startsWith(BOM) ? BOM + text : text;
  });
}

// A placeholder of the baseline that the document no longer holds (it was parsed into blocks there, or
// the document comes from another baseline) is parsed here too, so that the blocks are compared with
// the blocks of the text as read and unchanged ones are still copied.
function settleSections(doc: PMNode, baseline: Baseline): void {
  if (!baseline.blocks.some((node) => isPendingSection(node) || isRun(node))) return;
  const held = new Set<PMNode>();
  doc.forEach((node) => held.add(node));
  for (const node of baseline.blocks.slice()) {
    if (held.has(node)) continue;
    // A run the document does not hold stands for blocks it may hold one by one.
    const parts = unfoldRun(node) ?? [node];
    for (const part of parts) if (isPendingSection(part) && !held.has(part)) expandSection(part);
  }
}

interface Definitions {
  /** Normalised labels, for the writer. */
  labels: Set<string>;
  /** Stand-ins (`[label]: x`) with the lower-cased label they define, for checking spliced blocks. */
  standIns: { key: string; line: string }[];
}

const definitionsOf = new WeakMap<Baseline, Definitions>();

const DEFINITION_START = /^ {0,3}(\[(\^?)((?:[^\\\]]|\\.){1,999})\]):/;

function baselineDefinitions(baseline: Baseline): Definitions {
  let defs = definitionsOf.get(baseline);
  if (defs) return defs;
  defs = { labels: new Set(), standIns: [] };
  // A placeholder stands for the same definitions as the blocks it is parsed into, so what is found here
  // holds however much of the text gets parsed later.
  for (const block of baseline.blocks) {
    for (const value of definitionSources(block)) {
      if (!value.includes(']:')) continue;
      for (const line of value.split('\n')) {
        const match = DEFINITION_START.exec(line);
        if (!match) continue;
        defs.standIns.push({
          key: match[3].replace(/\s+/g, ' ').toLowerCase(),
          line: `${match[1]}: ${match[2] ? 'x' : '/x'}`,
        });
      }
    }
  }
  definitionsOf.set(baseline, defs);
  return defs;
}

function definitionLabels(baseline: Baseline, doc: PMNode): Set<string> {
  // Only a document with definitions pays for looking at its blocks.
  if (!baseline.body.includes(']:')) return new Set();
  return documentDefinitions(doc);
}

function writeIncremental(doc: PMNode, baseline: Baseline, style: MarkdownStyle): string {
  const base = baseline.blocks;
  const spans = baseline.spans;
  if (!spans.length || spans.length !== base.length || doc.childCount === 0) {
    return renderMarkdown(doc, style);
  }
  const current = doc.content.content;
  // Unchanged blocks keep their node objects, so most comparisons never need the blocks' text.
  const same = (a: PMNode, b: PMNode) =>
    a === b || blockMarkdown(a, style) === blockMarkdown(b, style);

  let prefix = 0;
  const limit = Math.min(base.length, current.length);
  // Blocks of equal text are told apart by their node objects: deleting one of two equal blocks deletes
  // that one, not its twin.
  const shifted = (a: PMNode, b: PMNode, nextA: PMNode | undefined, nextB: PMNode | undefined) =>
    a !== b && (b === nextA || a === nextB);
  while (
    prefix < limit &&
    same(base[prefix], current[prefix]) &&
    !shifted(base[prefix], current[prefix], base[prefix + 1], current[prefix + 1])
  )
    prefix++;
  let suffix = 0;
  while (suffix < limit - prefix) {
    const a = base[base.length - 1 - suffix];
    const b = current[current.length - 1 - suffix];
    if (
      !same(a, b) ||
      shifted(a, b, base[base.length - 2 - suffix], current[current.length - 2 - suffix])
    )
      break;
    suffix++;
  }
  const middle = pairMiddle(base, current, prefix, suffix, style);
  if (!middle) return renderMarkdown(doc, style);
  keepWhatDidNotChange(middle, baseline, style);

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
  keepListsApart(items, baseline, style);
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
    // Each inserted block may continue a dropped block of its type (a changed block), in order.
    let d = 0;
    inserted.forEach((node, t) => {
      const item: Item = { node };
      if (t === 0 && dropped.length) item.before = dropped[0];
      if (t === inserted.length - 1 && dropped.length) item.after = dropped[dropped.length - 1];
      let k = d;
      while (k < dropped.length && base[dropped[k]].type !== node.type) k++;
      if (k < dropped.length) {
        changedFrom.set(item, dropped[k]);
        d = k + 1;
      }
      items.push(item);
    });
    for (const k of dropped) droppedBlocks.add(k);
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

// The dropped baseline block a current block continues, and all dropped blocks (of the last pairing).
const changedFrom = new WeakMap<Item, number>();
const droppedBlocks = new Set<number>();

/** Gives changed and moved blocks the text that keeps their unchanged parts as read. */
function keepWhatDidNotChange(middle: Item[], baseline: Baseline, style: MarkdownStyle): void {
  const { body, spans, blocks } = baseline;
  const lines = lineTableOf(baseline);
  // A block moved elsewhere keeps its node object.
  let moved: Map<PMNode, number> | null = null;
  const ctx: SpliceContext = { body, style, inline: 'cut' };
  for (const item of middle) {
    if ('from' in item) continue;
    if (!moved) {
      moved = new Map();
      for (const k of droppedBlocks) moved.set(blocks[k], k);
    }
    const copy = moved.get(item.node);
    const alone = (k: number) =>
      (k === 0 || spans[k - 1].endLine < spans[k].startLine) &&
      (k === spans.length - 1 || spans[k + 1].startLine > spans[k].endLine);
    if (copy !== undefined && alone(copy)) {
      item.text = body.slice(
        lines.starts[spans[copy].startLine - 1],
        lines.ends[spans[copy].endLine - 1],
      );
      item.copyOf = copy;
      continue;
    }
    const k = changedFrom.get(item);
    if (k === undefined || !alone(k)) continue;
    const info = sourceInfo(blocks[k]);
    if (!info) continue;
    const lineStart = lines.starts[spans[k].startLine - 1];
    const lineEnd = lines.ends[spans[k].endLine - 1];
    if (info.start < lineStart || info.end > lineEnd) continue;
    for (const inline of ['cut', 'runs', 'none'] as const) {
      const spliced = writeAgainst(item.node, blocks[k], { ...ctx, inline }, '');
      if (spliced === null) break;
      const text = body.slice(lineStart, info.start) + spliced + body.slice(info.end, lineEnd);
      // Read with the block that follows as read, when it stays: a changed list must not take in the
      // indented text after it.
      const next = k + 1 < blocks.length && !droppedBlocks.has(k + 1) ? k + 1 : -1;
      // A run of far blocks is read as its first block: the rest cannot be taken in, and reading all
      // of its text (a long stretch of the document) made such a save slow and never matched the run.
      const following =
        next < 0
          ? null
          : (firstPartOfRun(blocks[next]) ?? { node: blocks[next], span: spans[next] });
      const context = following ? body.slice(lineEnd, lines.ends[following.span.endLine - 1]) : '';
      if (readsAs(text + context, item.node, baseline, following?.node)) {
        item.text = text;
        break;
      }
      // An indented block after it that it would take in is written anew where the two meet.
      if (
        next >= 0 &&
        /^[ \t]/.test(body.slice(lines.starts[spans[next].startLine - 1])) &&
        readsAs(text, item.node, baseline)
      ) {
        item.text = text;
        item.fenceNext = true;
        break;
      }
    }
  }
  droppedBlocks.clear();
}

/** Whether `text`, read on its own (with the document's definitions), is the block `node` (followed by
 *  `next`, when given). */
function readsAs(text: string, node: PMNode, baseline: Baseline, next?: PMNode): boolean {
  const lower = text.toLowerCase();
  const standIns = text.includes('[')
    ? baselineDefinitions(baseline).standIns.filter((d) => lower.includes(d.key))
    : [];
  const body = standIns.length ? `${text}\n\n${standIns.map((d) => d.line).join('\n\n')}\n` : text;
  try {
    const doc = treeToDocument(parseMarkdownTree(body), body);
    const blocks = next ? 2 : 1;
    return (
      doc.childCount === blocks + standIns.length &&
      sameContent(doc.child(0), node) &&
      (!next || sameContent(doc.child(1), next))
    );
  } catch {
    return false;
  }
}

// ---- Where blocks meet ----

const INDENTED_CODE = /^(?: {4}|\t)/;

function listMarker(text: string): string | null {
  const match = /^[ \t>]*(?:([-*+])|\d{1,9}([.)]))(?:[ \t]|$)/.exec(text);
  return match ? (match[1] ?? match[2]) : null;
}

/** Blocks that now follow each other and would read as one: of two lists of one kind, the second is
 *  written with the other bullet (or delimiter); an indented code block after another one is fenced; an
 *  indented block after a list is written anew. */
function keepListsApart(items: Item[], baseline: Baseline, style: MarkdownStyle): void {
  const base = baseline.blocks;
  const lines = lineTableOf(baseline);
  const source = (k: number) =>
    baseline.body.slice(
      lines.starts[baseline.spans[k].startLine - 1],
      lines.ends[baseline.spans[k].endLine - 1],
    );
  const textOf = (item: Item, k: number) =>
    'from' in item ? source(k) : (item.text ?? blockMarkdown(item.node, style));
  for (let k = 1; k < items.length; k++) {
    const before = items[k - 1];
    const item = items[k];
    const a = 'from' in before ? base[before.to] : before.node;
    const b = 'from' in item ? base[item.from] : item.node;
    // A block that kept its source (markers and indentation as read) next to the block it stood
    // before as read meets it as it did.
    if (
      !('from' in before) &&
      before.text !== undefined &&
      'from' in item &&
      before.after === item.from - 1 &&
      !before.fenceNext
    )
      continue;
    let text: string;
    const textA = textOf(before, 'from' in before ? before.to : -1);
    const textB = textOf(item, 'from' in item ? item.from : -1);
    if (a.type.name === 'list' && 'from' in item && /^[ \t]/.test(textB)) {
      // An indented block after a list, with only blank lines between, would be read as part of its
      // last item: it is written anew (a code block fenced, a paragraph's first space a reference).
      text = blockMarkdown(b, style);
    } else if (b.type.name === 'codeBlock' && a.type.name === 'codeBlock') {
      // An indented code block after another one would be read as part of it: it gets a fence.
      if (!INDENTED_CODE.test(textB) || !INDENTED_CODE.test(textA)) continue;
      text = blockMarkdown(b, style);
    } else {
      if (a.type.name !== 'list' || b.type.name !== 'list' || a.attrs.kind !== b.attrs.kind)
        continue;
      const markerA = listMarker(textA);
      if (!markerA || markerA !== listMarker(textB)) continue;
      const ordered = a.attrs.kind === 'ordered';
      const bullet = (['-', '*', '+'] as const).find((c) => c !== markerA)!;
      text = renderTree(
        { type: 'root', children: [blockToTree(b)!] },
        ordered ? style : { ...style, bullet },
        ordered && markerA === '.' ? ')' : '.',
      ).replace(/\n+$/, '');
    }
    if ('from' in item) {
      const split: Item = { node: b, before: item.from, after: item.from, text };
      if (item.from === item.to) items[k] = split;
      else items.splice(k, 1, split, { from: item.from + 1, to: item.to });
    } else item.text = text;
  }
}

// Ends the last block of the text as read when it ran to the end (an unclosed fence), where `out` ends
// with it: after its last line of content, so that what it holds stays the same.
function endOpenBlock(out: string, baseline: Baseline, nl: string): { out: string; after: string } {
  const lines = lineTableOf(baseline);
  const last = baseline.spans.length - 1;
  const node = baseline.blocks[last];
  const source = baseline.body.slice(
    lines.starts[baseline.spans[last].startLine - 1],
    lines.ends[baseline.spans[last].endLine - 1],
  );
  const closer = closerOfOpenBlock(node, source, nl);
  if (!closer || !out.endsWith(source)) return { out, after: '' };
  const kept = out.slice(0, out.length - source.length);
  // Raw text changes by its end marker anyway: the marker goes right after its last line.
  if (node.type.name === 'rawBlock') {
    const text = source.replace(/(?:\r?\n[ \t]*)+$/, '');
    return { out: kept + text + closer, after: source.slice(text.length) };
  }
  // Blank lines at its end may or may not be content: the closing line goes where the block reads the
  // same, and the line breaks after it move to the end of the text.
  for (let text = source; ;) {
    if (readsAs(text + closer, node, baseline))
      return { out: kept + text + closer, after: source.slice(text.length) };
    const shorter = text.replace(/\r?\n[ \t]*$/, '');
    if (shorter === text) return { out: out + closer, after: '' };
    text = shorter;
  }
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
  const lastCopied = (item: Item) => ('from' in item ? item.to : item.copyOf);
  // Pieces are concatenated rather than joined: unchanged runs are long slices of the body, and the
  // result shares them until it is flattened (written out). The byte-order mark and the blank lines
  // before the first block, and the line breaks after the last one, belong to no block: they stay.
  let out = body.slice(0, start(0));
  let previous: Item | null = null;
  let sliceFrom = -1;
  let movedToEnd = '';
  items.forEach((item, index) => {
    const final = index === items.length - 1;
    // A block that ran to the end of the text as read (an unclosed fence) is ended before another follows.
    if (previous && lastCopied(previous) === last)
      ({ out, after: movedToEnd } = endOpenBlock(out, baseline, lines.nl));
    if ('from' in item) {
      if (previous === null) sliceFrom = start(item.from);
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
      if (final && item.to !== last) out += body.slice(end(last));
    } else {
      if (previous !== null) {
        if ('from' in previous && item.before === previous.to + 1) out += gap(previous.to) ?? blank;
        else out += blank;
      }
      out += item.text ?? blockMarkdown(item.node, style);
      if (final) out += body.slice(end(last));
    }
    previous = item;
  });
  return out + movedToEnd;
}
