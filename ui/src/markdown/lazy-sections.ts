// Opening long documents without parsing all of them first. The body is cut into units (sections, see
// sections.js, merged where a `<details>` group may run across a cut); the units near the top are parsed
// at once and every other unit becomes a `sourceSection` holding its exact source. A unit is parsed later
// (near the viewport, when the page is idle) and its placeholder is then replaced by the blocks the whole
// text would have given, in the document and in the baseline alike. Until then an unchanged placeholder is
// written back from the text as read, so a save never depends on what has been parsed. Link and footnote
// definitions apply to the whole text: lazy-definitions.ts gives each unit those of the others.
import type { Node as PMNode } from 'prosemirror-model';
import type { Root, RootContent } from 'mdast';
import { sectionPlan } from './sections.js';
import { parseSyntaxTree } from './syntax.js';
import { postProcessTree } from './parse';
import { treeToDocument } from './to-document';
import { markdownSchema } from './schema';
import {
  areStandIns,
  definitionPlan,
  definitionsMayOverlap,
  DefinitionsUnavailable,
  hasTopLevelDefinitions,
  indexUnit,
  nextToIndex,
  recordBlocks,
  referencesOf,
  standInsFor,
  standInText,
  definitionsOfTree,
  type DefinitionPlan,
  type StandIn,
} from './lazy-definitions';
import type { Baseline, BlockSpan } from './types';

/** Bodies shorter than this are parsed whole: it takes well under a second. */
export const LAZY_MIN_CHARS = 256 * 1024;
/** The units that start within this many characters of the top are parsed at once: a few screens,
 *  the first one drawn and a little below it (the rest is parsed right after the first paint). Every
 *  character parsed here delays that paint, by twice as much in WebKit, and lengthens the one task
 *  that makes the document: at 16 KB of a text of footnotes and Chinese that took up to 93 ms in
 *  Chromium. */
export const EAGER_CHARS = 12 * 1024;
/** Sections are joined into units of about this many characters: fewer placeholders to build and
 *  show. A jump into a part not parsed yet waits for its unit to be parsed on the page: for units of
 *  twice this size that was 20 ms of a wait of 70–90 ms in WebKit. */
export const UNIT_TARGET_CHARS = 6 * 1024;
/** A unit longer than this is not parsed on the page's thread; it stays source text. */
export const UNIT_PARSE_LIMIT_CHARS = 512 * 1024;
/** Units near the top may wait for this many characters of other units to be read for their
 *  definitions when the text is opened; past that they are parsed later. */
export const EAGER_INDEX_CHARS = 128 * 1024;
/** What one call of `expandSection` from the page's idle time reads of other units for definitions. */
export const SLICE_INDEX_CHARS = 24 * 1024;

/** One independently parsed piece of a body: `from`…`to` offsets, `line` the 1-based line of `from`. */
export interface Unit {
  from: number;
  to: number;
  line: number;
}

interface Placed {
  plan: DefinitionPlan;
  /** Index of the unit in the plan. */
  k: number;
}

interface Pending extends Placed {
  baseline: Baseline;
  unit: Unit;
  /** Span of the placeholder in the baseline. */
  span: BlockSpan;
}

// Placeholder node → where it stands. Node objects are shared by the baseline and the editor's document.
const pending = new WeakMap<PMNode, Pending>();
// Every placeholder made, parsed or not: what it holds of definitions is asked of it until it is edited.
const placed = new WeakMap<PMNode, Placed>();
// The units of one body share what is known of its definitions.
const plans = new WeakMap<Unit, DefinitionPlan>();

const DETAILS_OPEN = /<details(?=[\s>/])/gi;
const DETAILS_CLOSE = /<\/details\s*>/gi;

/** The units of `body`, or null when it must be parsed whole: short texts and texts without cuts. */
export function lazyUnits(body: string): Unit[] | null {
  if (body.length < LAZY_MIN_CHARS) return null;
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

/** The definitions plan of the units of `body` that `unit` is one of, and its index there. */
function placeOf(body: string, unit: Unit): Placed {
  let plan = plans.get(unit);
  if (!plan || plan.body !== body) {
    const units = lazyUnits(body);
    if (!units) throw new Error('not a unit of this text');
    plan = newPlan(body, units);
  }
  return { plan, k: unitIndex(plan, unit) };
}

function unitIndex(plan: DefinitionPlan, unit: Unit): number {
  let lo = 0;
  let hi = plan.units.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const { from, to } = plan.units[mid];
    if (from === unit.from) {
      if (to !== unit.to) break;
      return mid;
    }
    if (from < unit.from) lo = mid + 1;
    else hi = mid - 1;
  }
  throw new Error('not a unit of this text');
}

function newPlan(body: string, units: Unit[]): DefinitionPlan {
  const plan = definitionPlan(body, units);
  for (const u of units) plans.set(u, plan);
  return plan;
}

// The parse of a unit alone, positions in the body and passes run: what indexing its definitions reads.
function aloneTree(plan: DefinitionPlan, k: number): Root {
  const unit = plan.units[k];
  if (unit.to - unit.from > UNIT_PARSE_LIMIT_CHARS) throw new DefinitionsUnavailable();
  return placedTree(plan, k, parseSyntaxTree(plan.body.slice(unit.from, unit.to)) as Root);
}

// A unit's syntax tree moved to its place in the body, the dialect's passes run.
function placedTree(plan: DefinitionPlan, k: number, tree: Root): Root {
  const unit = plan.units[k];
  // The parser leaves a leading byte-order mark out of its offsets; a later unit is made to count the
  // same way, so that the pass that counts the mark again fits every unit.
  const offset = unit.from > 0 && plan.bom ? unit.from - 1 : unit.from;
  for (const child of tree.children) shift(child, unit.line - 1, offset, new Set());
  return postProcessTree(tree, plan.body);
}

/**
 * Reads what the units that `unit` depends on define, until it can be parsed ('ready'), or until about
 * `limitChars` of them were parsed ('waiting': call again). 'blocked': one of them cannot be read, and
 * the unit cannot be parsed as the whole text would.
 */
export function prepareUnit(
  body: string,
  unit: Unit,
  limitChars = Infinity,
): 'ready' | 'waiting' | 'blocked' {
  const { plan, k } = placeOf(body, unit);
  return prepare(plan, k, limitChars);
}

function prepare(
  plan: DefinitionPlan,
  k: number,
  limitChars: number,
): 'ready' | 'waiting' | 'blocked' {
  let spent = 0;
  for (;;) {
    const next = nextToIndex(plan, k);
    if (next === 'ready' || next === 'blocked') return next;
    if (spent >= limitChars) return 'waiting';
    spent += indexUnit(plan, next, aloneTree);
  }
}

/** The text a unit is parsed from: its source, and after it stand-ins for the definitions elsewhere in
 *  the text that it may name (their nodes are dropped by `finishUnit`). */
export interface UnitText {
  text: string;
  standIns: StandIn[];
}

/** The text `unit` is parsed from; null until `prepareUnit` says it is ready. */
export function unitText(body: string, unit: Unit): UnitText | null {
  const { plan, k } = placeOf(body, unit);
  return nextToIndex(plan, k) === 'ready' ? textOf(plan, k) : null;
}

function textOf(plan: DefinitionPlan, k: number): UnitText {
  const unit = plan.units[k];
  const standIns = standInsFor(plan, k);
  return { text: plan.body.slice(unit.from, unit.to) + standInText(standIns), standIns };
}

/** The blocks and spans of unit `k` from the syntax tree of its `text`, exactly as the whole text gives
 *  them; null when they cannot stand alone in a baseline (the unit then stays a placeholder). Takes the
 *  plan itself, not the body: a comparison of a body of many megabytes with itself cost JavaScriptCore
 *  half a millisecond per part, a fifth of the page's work for a long text's parts. */
function finishUnit(
  plan: DefinitionPlan,
  k: number,
  text: UnitText,
  tree: Root,
): { blocks: PMNode[]; spans: BlockSpan[] } | null {
  const n = text.standIns.length;
  if (n) {
    const added = tree.children.splice(tree.children.length - n, n);
    if (!areStandIns(added, text.standIns)) return null;
  }
  return finishTree(plan, k, placedTree(plan, k, tree));
}

function finishTree(
  plan: DefinitionPlan,
  k: number,
  tree: Root,
): { blocks: PMNode[]; spans: BlockSpan[] } | null {
  if (plan.index[k] === undefined) plan.index[k] = definitionsOfTree(plan, k, tree);
  let doc: PMNode;
  try {
    doc = treeToDocument(tree, plan.body, referencesOf(plan, k, tree, aloneTree));
  } catch (error) {
    if (error instanceof DefinitionsUnavailable) return null;
    throw error;
  }
  const blocks: PMNode[] = [];
  doc.forEach((node) => blocks.push(node));
  recordBlocks(plan, k, blocks);

  const children = tree.children;
  const paired =
    children.length === blocks.length &&
    children.every(
      (n, i) =>
        n.position &&
        n.position.end.line >= n.position.start.line &&
        (i === 0 || n.position.start.offset! >= children[i - 1].position!.end.offset!),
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

/** The top-level blocks of one unit, exactly as the whole text would give them, with their spans;
 *  null when they cannot stand alone in a baseline or a unit it depends on cannot be read (the unit then
 *  stays a placeholder). */
export function parseUnit(
  body: string,
  unit: Unit,
): { blocks: PMNode[]; spans: BlockSpan[] } | null {
  const { plan, k } = placeOf(body, unit);
  return parsePlaced(plan, k);
}

function parsePlaced(
  plan: DefinitionPlan,
  k: number,
): { blocks: PMNode[]; spans: BlockSpan[] } | null {
  if (prepare(plan, k, Infinity) !== 'ready') return null;
  const text = textOf(plan, k);
  // Indexing the unit itself parsed it alone, which is its parse when nothing is appended.
  const last = plan.lastTree;
  if (!text.standIns.length && last && last.unit === k) {
    plan.lastTree = null;
    return finishTree(plan, k, last.tree);
  }
  return finishUnit(plan, k, text, parseSyntaxTree(text.text) as Root);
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
  // A byte-order mark stands before the first line and belongs to no block.
  let from = unit.from === 0 && body.charCodeAt(0) === 0xfeff ? 1 : unit.from;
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
  const lineStart = Math.max(body.lastIndexOf('\n', from - 1) + 1, from === 1 ? 1 : 0);
  const value = body.slice(lineStart, to).replace(/\r\n/g, '\n');
  return {
    node: markdownSchema.node('sourceSection', null, [markdownSchema.text(value)]),
    span: { startLine: line, endLine: line + lines },
  };
}

/** The cut of the body last prepared, until the baseline of that body takes it. */
let prepared: { body: string; units: Unit[] | null; plan: DefinitionPlan | null } | null = null;

/**
 * Cuts a long body into units and finds its definition candidates ahead of `lazyBaseline`, which then
 * only parses the units near the top: both walk the whole text, and a text with many definitions
 * took them together longer than the window may stop answering for. Nothing for a short body.
 */
export function prepareLongText(body: string): void {
  prepared = null;
  if (body.length < LAZY_MIN_CHARS) return;
  const units = lazyUnits(body);
  prepared = { body, units, plan: units ? newPlan(body, units) : null };
}

/**
 * The baseline and document of a long body: the units near the top parsed, the others as placeholders;
 * null when the body is parsed whole. Throws when a unit near the top cannot be parsed.
 */
export function lazyBaseline(body: string): { baseline: Baseline; doc: PMNode } | null {
  // A plan is taken once: parsing and indexing change it.
  const ready = prepared !== null && prepared.body === body ? prepared : null;
  prepared = null;
  const units = ready ? ready.units : lazyUnits(body);
  if (!units) return null;
  const plan = ready?.plan ?? newPlan(body, units);
  if (definitionsMayOverlap(plan)) return null;
  const blocks: PMNode[] = [];
  const spans: BlockSpan[] = [];
  const baseline: Baseline = { body, spans, blocks };
  // Whether the text has a top-level definition is known once the units that may hold one are read.
  Object.defineProperty(baseline, 'hasReferences', {
    enumerable: true,
    get: () => hasTopLevelDefinitions(plan, aloneTree),
  });
  let budget = EAGER_INDEX_CHARS;
  for (const [k, unit] of units.entries()) {
    let parsed: ReturnType<typeof parsePlaced> = null;
    if (unit.from < EAGER_CHARS && unit.to - unit.from <= UNIT_PARSE_LIMIT_CHARS) {
      const before = plan.parsedChars;
      if (prepare(plan, k, budget) === 'ready') parsed = parsePlaced(plan, k);
      budget -= plan.parsedChars - before;
    }
    if (parsed) {
      blocks.push(...parsed.blocks);
      spans.push(...parsed.spans);
      continue;
    }
    const held = placeholder(body, unit);
    if (!held) continue;
    pending.set(held.node, { baseline, unit, span: held.span, plan, k });
    placed.set(held.node, { plan, k });
    blocks.push(held.node);
    spans.push(held.span);
  }
  // A definition the scan did not foresee: the text is parsed whole.
  if (blocks.length === 0 || plan.broken) return null;
  // The document gets its own array: parsing a placeholder splices the baseline's.
  return { baseline, doc: markdownSchema.node('doc', null, blocks.slice()) };
}

/** Whether `node` is a placeholder that can still be parsed (an edited one is source text for good). */
export function isPendingSection(node: PMNode): boolean {
  return pending.has(node);
}

/** The parse of a pending placeholder's unit: its blocks and their spans. The placeholder is then no
 *  longer pending; null when it was not, or when its unit cannot be parsed (it stays source text and
 *  is never tried again). The baseline is left as it is. With `limitChars`, at most about that much of
 *  the units whose definitions it needs are read first; when that is not enough it returns null and the
 *  placeholder stays pending, to be asked again. */
export function takeUnit(
  node: PMNode,
  limitChars = Infinity,
  fromWorker?: ParsedText,
): { baseline: Baseline; span: BlockSpan; blocks: PMNode[]; spans: BlockSpan[] } | null {
  const entry = pending.get(node);
  if (!entry) return null;
  const { baseline, unit, plan, k } = entry;
  let parsed: ReturnType<typeof parsePlaced> = null;
  if (fromWorker) {
    try {
      parsed = finishUnit(plan, k, fromWorker.text, fromWorker.tree);
    } catch {
      parsed = null;
    }
  } else if (unit.to - unit.from <= UNIT_PARSE_LIMIT_CHARS) {
    try {
      const state = prepare(plan, k, limitChars);
      if (state === 'waiting') return null;
      if (state === 'ready') parsed = parsePlaced(plan, k);
    } catch {
      parsed = null;
    }
  }
  pending.delete(node);
  return parsed && { baseline, span: entry.span, ...parsed };
}

/** A unit's text and the syntax tree a parse worker made of `text.text`. */
export interface ParsedText {
  text: UnitText;
  tree: Root;
}

/**
 * What a parse worker is given for a pending placeholder: the text its unit is parsed from, once the
 * units it takes definitions from are read (at most about `limitChars` of them now: 'waiting' when
 * that is not enough, ask again). Null when the node is no pending placeholder or its unit cannot be
 * parsed as the whole text would (it is then no longer pending).
 */
export function pendingUnitText(node: PMNode, limitChars = Infinity): UnitText | 'waiting' | null {
  const entry = pending.get(node);
  if (!entry) return null;
  const { plan, k } = entry;
  let state: ReturnType<typeof prepare>;
  try {
    state = prepare(plan, k, limitChars);
  } catch {
    state = 'blocked';
  }
  if (state === 'waiting') return 'waiting';
  if (state === 'ready') return textOf(plan, k);
  pending.delete(node);
  return null;
}

/** Gives up parsing a placeholder (its unit outlasted the parse deadline): it stays source text for
 *  good, and a save copies it from the text as read. */
export function abandonSection(node: PMNode): void {
  pending.delete(node);
}

/**
 * Parses the unit of a placeholder (or finishes a parse worker's tree of its text) and puts its
 * blocks into the baseline in its place. Null when the node is no pending placeholder or its unit
 * cannot be parsed (it then stays source text and is never tried again), or when it waits for other
 * units' definitions (see `takeUnit`).
 */
export function placeUnit(
  node: PMNode,
  limitChars = Infinity,
  fromWorker?: ParsedText,
): { baseline: Baseline; span: BlockSpan; blocks: PMNode[]; spans: BlockSpan[] } | null {
  const taken = takeUnit(node, limitChars, fromWorker);
  if (!taken) return null;
  const { baseline } = taken;
  const index = baselineIndexOf(baseline, taken.span.startLine);
  if (index < 0 || baseline.blocks[index] !== node) return null;
  baseline.blocks.splice(index, 1, ...taken.blocks);
  baseline.spans.splice(index, 1, ...taken.spans);
  return taken;
}

/** `expandSection` with the syntax tree of the placeholder's text made by a parse worker. */
export function expandParsedSection(node: PMNode, parsed: ParsedText): PMNode[] | null {
  return placeUnit(node, Infinity, parsed)?.blocks ?? null;
}

/** The blocks to put into the document instead of a placeholder, its unit placed as `placeUnit`
 *  does; null where that gives nothing. */
export function expandSection(node: PMNode, limitChars = Infinity): PMNode[] | null {
  return placeUnit(node, limitChars)?.blocks ?? null;
}

/**
 * The values of the raw blocks that a placeholder stands for, those that hold `]:` (the writer reads the
 * labels of the text's definitions from them); for a source section that is no placeholder (an edited
 * one), its text.
 */
export function sectionDefinitionSources(node: PMNode): string[] {
  const at = placed.get(node);
  if (!at) return [node.textContent];
  const { plan, k } = at;
  const unit = plan.units[k];
  if (!plan.body.slice(unit.from, unit.to).includes(']:')) return [];
  try {
    indexUnit(plan, k, aloneTree);
    let index = plan.index[k];
    if (index && !index.rawExact) {
      parsePlaced(plan, k);
      index = plan.index[k];
    }
    if (index?.rawExact) return index.rawValues;
  } catch {
    // Read as text below.
  }
  return [node.textContent];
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
