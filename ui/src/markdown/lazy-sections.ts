// Opening long documents without parsing all of them first. The body is cut into units (sections, see
// sections.js, merged where a `<details>` group may run across a cut); the units near the top are parsed
// at once and every other unit becomes a `sourceSection` holding its exact source. A unit is parsed later
// (near the viewport, when the page is idle) and its placeholder is then replaced by the blocks the whole
// text would have given, in the document and in the baseline alike. Until then an unchanged placeholder is
// written back from the text as read, so a save never depends on what has been parsed.
import type { Node as PMNode } from 'prosemirror-model';
import type { Root, RootContent } from 'mdast';
import { sectionPlan } from './sections.js';
import { parseSyntaxTree } from './syntax.js';
import { postProcessTree } from './parse';
import { treeToDocument } from './to-document';
import { markdownSchema } from './schema';
import type { Baseline, BlockSpan } from './types';

/** Bodies shorter than this are parsed whole: it takes well under a second. */
export const LAZY_MIN_CHARS = 256 * 1024;
/** The units that start within this many characters of the top are parsed at once. */
export const EAGER_CHARS = 32 * 1024;
/** Sections are joined into units of about this many characters: fewer placeholders to build and
 *  show, each still parsed in a few tens of milliseconds. */
export const UNIT_TARGET_CHARS = 12 * 1024;
/** A unit longer than this is not parsed on the page's thread; it stays source text. */
export const UNIT_PARSE_LIMIT_CHARS = 512 * 1024;

/** One independently parsed piece of a body: `from`…`to` offsets, `line` the 1-based line of `from`. */
export interface Unit {
  from: number;
  to: number;
  line: number;
}

interface Pending {
  baseline: Baseline;
  unit: Unit;
  /** Span of the placeholder in the baseline. */
  span: BlockSpan;
}

// Placeholder node → where it stands. Node objects are shared by the baseline and the editor's document.
const pending = new WeakMap<PMNode, Pending>();

const DETAILS_OPEN = /<details(?=[\s>/])/gi;
const DETAILS_CLOSE = /<\/details\s*>/gi;

/**
 * The units of `body`, or null when it must be parsed whole: short texts, texts that may hold a link or
 * footnote definition (they apply to the whole text), a byte-order mark, and texts without cuts.
 */
export function lazyUnits(body: string): Unit[] | null {
  if (body.length < LAZY_MIN_CHARS || body.includes(']:') || body.charCodeAt(0) === 0xfeff)
    return null;
  const { starts, closedAtEnd } = sectionPlan(body);
  // A block left open at the end is closed by the writer when text follows it: it must be parsed.
  if (starts.length === 0 || !closedAtEnd) return null;
  const bounds = [0, ...starts, body.length];
  const units: Unit[] = [];
  let line = 1;
  let counted = 0;
  let depth = 0;
  let open: Unit | null = null;
  for (let k = 0; k + 1 < bounds.length; k++) {
    const from = bounds[k];
    const to = bounds[k + 1];
    for (let i = body.indexOf('\n', counted); i >= 0 && i < from; i = body.indexOf('\n', i + 1))
      line++;
    counted = from;
    // A long section starts a unit of its own, so that one slow part holds back no other.
    if (open && depth === 0 && to - from >= UNIT_TARGET_CHARS) {
      units.push(open);
      open = null;
    }
    if (!open) open = { from, to, line };
    else open.to = to;
    // Counting tags in the text finds every `<details>` the parser could see, and maybe more:
    // merging more sections than needed is never wrong.
    const piece = body.slice(from, to);
    if (piece.includes('<')) {
      depth += (piece.match(DETAILS_OPEN)?.length ?? 0) - (piece.match(DETAILS_CLOSE)?.length ?? 0);
      if (depth < 0) depth = 0;
    }
    if (depth === 0 && (open.to - open.from >= UNIT_TARGET_CHARS || open.from < EAGER_CHARS)) {
      units.push(open);
      open = null;
    }
  }
  if (open) units.push(open);
  return units.length > 1 ? units : null;
}

/** The top-level blocks of one unit, exactly as the whole text would give them, with their spans;
 *  null when they cannot stand alone in a baseline (the unit then stays a placeholder). */
export function parseUnit(
  body: string,
  unit: Unit,
): { blocks: PMNode[]; spans: BlockSpan[] } | null {
  const source = body.slice(unit.from, unit.to);
  const tree = parseSyntaxTree(source) as Root;
  for (const child of tree.children) shift(child, unit.line - 1, unit.from, new Set());
  postProcessTree(tree, body);
  const doc = treeToDocument(tree, body);
  const blocks: PMNode[] = [];
  doc.forEach((node) => blocks.push(node));
  const children = tree.children;
  const paired =
    children.length === blocks.length &&
    children.every(
      (n, k) =>
        n.position &&
        n.position.end.line >= n.position.start.line &&
        (k === 0 || n.position.start.offset! >= children[k - 1].position!.end.offset!),
    );
  // An empty unit gives the document's one empty paragraph, which stands for no block.
  if (!paired || children.length === 0) return null;
  return {
    blocks,
    spans: children.map((n) => ({
      startLine: n.position!.start.line,
      endLine: n.position!.end.line,
    })),
  };
}

function shift(node: RootContent | Root, lines: number, offset: number, seen: Set<object>): void {
  const position = node.position;
  if (position) {
    for (const point of [position.start, position.end]) {
      if (!point || seen.has(point)) continue;
      seen.add(point);
      point.line += lines;
      if (point.offset !== undefined) point.offset += offset;
    }
  }
  if ('children' in node)
    for (const child of node.children as RootContent[]) shift(child, lines, offset, seen);
}

/** The placeholder of a unit: its source from its first to its last non-blank line, line feeds only. */
function placeholder(body: string, unit: Unit): { node: PMNode; span: BlockSpan } | null {
  let from = unit.from;
  let line = unit.line;
  let to = unit.to;
  // Skip blank lines at the top and the bottom of the unit: they lie between blocks.
  for (;;) {
    const nl = body.indexOf('\n', from);
    if (nl < 0 || nl >= to || !/^[ \t\r]*$/.test(body.slice(from, nl))) break;
    from = nl + 1;
    line++;
  }
  while (to > from && /[ \t\r\n]/.test(body[to - 1])) to--;
  if (to <= from) return null;
  const text = body.slice(from, to);
  let lines = 0;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) lines++;
  const lineStart = body.lastIndexOf('\n', from - 1) + 1;
  const value = body.slice(lineStart, to).replace(/\r\n/g, '\n');
  return {
    node: markdownSchema.node('sourceSection', null, [markdownSchema.text(value)]),
    span: { startLine: line, endLine: line + lines },
  };
}

/**
 * The baseline and document of a long body: the units near the top parsed, the others as placeholders;
 * null when the body is parsed whole. Throws when a unit near the top cannot be parsed.
 */
export function lazyBaseline(body: string): { baseline: Baseline; doc: PMNode } | null {
  const units = lazyUnits(body);
  if (!units) return null;
  const blocks: PMNode[] = [];
  const spans: BlockSpan[] = [];
  const baseline: Baseline = { body, spans, blocks, hasReferences: false };
  for (const unit of units) {
    const parsed =
      unit.from < EAGER_CHARS && unit.to - unit.from <= UNIT_PARSE_LIMIT_CHARS
        ? parseUnit(body, unit)
        : null;
    if (parsed) {
      blocks.push(...parsed.blocks);
      spans.push(...parsed.spans);
      continue;
    }
    const held = placeholder(body, unit);
    if (!held) continue;
    pending.set(held.node, { baseline, unit, span: held.span });
    blocks.push(held.node);
    spans.push(held.span);
  }
  if (blocks.length === 0) return null;
  // The document gets its own array: parsing a placeholder splices the baseline's.
  return { baseline, doc: markdownSchema.node('doc', null, blocks.slice()) };
}

/** Whether `node` is a placeholder that can still be parsed (an edited one is source text for good). */
export function isPendingSection(node: PMNode): boolean {
  return pending.has(node);
}

/** The parse of a pending placeholder's unit: its blocks and their spans. The placeholder is then no
 *  longer pending; null when it was not, or when its unit cannot be parsed (it stays source text and
 *  is never tried again). The baseline is left as it is. */
export function takeUnit(
  node: PMNode,
): { baseline: Baseline; span: BlockSpan; blocks: PMNode[]; spans: BlockSpan[] } | null {
  const entry = pending.get(node);
  if (!entry) return null;
  pending.delete(node);
  const { baseline, unit } = entry;
  if (unit.to - unit.from > UNIT_PARSE_LIMIT_CHARS) return null;
  let parsed: ReturnType<typeof parseUnit>;
  try {
    parsed = parseUnit(baseline.body, unit);
  } catch {
    return null;
  }
  return parsed && { baseline, span: entry.span, ...parsed };
}

/**
 * Parses the unit of a placeholder and puts its blocks into the baseline in its place. Returns the
 * blocks to put into the document instead of the placeholder, or null when the node is no pending
 * placeholder or its unit cannot be parsed (it then stays source text and is never tried again).
 */
export function expandSection(node: PMNode): PMNode[] | null {
  const parsed = takeUnit(node);
  if (!parsed) return null;
  const { baseline } = parsed;
  const index = baselineIndexOf(baseline, parsed.span.startLine);
  if (index < 0 || baseline.blocks[index] !== node) return null;
  baseline.blocks.splice(index, 1, ...parsed.blocks);
  baseline.spans.splice(index, 1, ...parsed.spans);
  return parsed.blocks;
}

// Spans are in ascending order of their lines.
export function baselineIndexOf(baseline: Baseline, startLine: number): number {
  const spans = baseline.spans;
  let lo = 0;
  let hi = spans.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const line = spans[mid].startLine;
    if (line === startLine) return mid;
    if (line < startLine) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

/** Every pending placeholder of `doc` replaced by its blocks (those that cannot be parsed stay). */
export function expandAllSections(doc: PMNode): PMNode {
  let changed = false;
  const out: PMNode[] = [];
  doc.forEach((node) => {
    const blocks = isPendingSection(node) ? expandSection(node) : null;
    if (blocks) {
      changed = true;
      out.push(...blocks);
    } else out.push(node);
  });
  return changed ? markdownSchema.node('doc', null, out) : doc;
}
