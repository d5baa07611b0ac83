// Link and footnote definitions of a long text that is opened in units (lazy-sections.ts). Definitions
// apply to the whole text: a reference in one unit may name a definition in another, the first top-level
// definition of a label gives a link its destination, and footnotes are numbered in the order of their
// first top-level definitions. A unit is parsed alone with stand-ins for the definitions of other units
// that it may name, and its references are resolved against what the whole text defines. What a unit
// defines never depends on the rest of the text, so it is learnt by indexing that unit alone, and only the
// units that can matter are indexed, when they matter.
//
// Which units can matter is found from the text: every definition has a label closed by `]:`, and a
// reference to it spells the same label in brackets (up to case, white space and quote markers). The
// bracket texts of the body are collected once; a unit depends on the definition candidates whose key
// (the bracket text, normalised) it holds. Where the text tells surely what a unit defines (footnote and
// one-line link definitions after a blank line), it is read without parsing.
import type { Nodes, Root } from 'mdast';
import type { Node as PMNode } from 'prosemirror-model';
import { freshLineStarts } from './sections.js';
import { treeToDocument, type Definition, type References } from './to-document';

/** The part of the body a unit covers; `line` is the 1-based line of `from`. */
export interface UnitRange {
  from: number;
  to: number;
  line: number;
}

/** What indexing a unit learnt. Identifiers carry their kind: `l:` link, `f:` footnote. */
export interface UnitDefinitions {
  /** Every definition at any depth (each one resolves references anywhere), with the key of its label. */
  defined: Map<string, string>;
  /** The first top-level link definition of each identifier in the unit. */
  links: Map<string, Definition>;
  /** Identifiers (without kind) of the top-level footnote definitions, in order. */
  footnotes: string[];
  /** Values of the unit's top-level raw blocks that hold `]:`: the writer reads labels from them. */
  rawValues: string[];
  /** False until they are known to be those of the whole text: a top-level paragraph read alone may
   *  become a raw block that it is not there (an HTML element paragraph whose brackets are references),
   *  and a unit indexed from its parse with stand-ins has them once its blocks are made. */
  rawExact: boolean;
}

/** A definition appended after a unit's text so that its references resolve as in the whole text:
 *  its identifier, with its kind. */
export type StandIn = string;

/** Raised when a unit's references cannot be resolved: a unit it depends on cannot be indexed. */
export class DefinitionsUnavailable extends Error {}

interface Candidate {
  /** Offset of the `[` of the label. */
  at: number;
  key: string;
  /** Identifier the candidate defines if it is a definition; null when that is not sure from the text
   *  (a label over quoted lines, a footnote label the parser may refuse). */
  id: string | null;
  /** Whether it may be a top-level definition: nothing but up to three spaces before it on its line. */
  top: boolean;
  /** Whether its label starts with `^` (it may be a footnote definition). */
  footnote: boolean;
}

export interface DefinitionPlan {
  body: string;
  bom: boolean;
  units: readonly UnitRange[];
  /** Candidates in each unit. */
  candidates: Candidate[][];
  /** Keys of candidates whose bracket text each unit holds. */
  keysIn: Set<string>[];
  /** Units holding a candidate of a key, ascending. */
  keyUnits: Map<string, number[]>;
  /** Keys some candidate of which has no sure identifier: all their units are indexed. */
  uncertain: Set<string>;
  /** The sure identifiers of the candidates of a key. */
  keyIds: Map<string, Set<string>>;
  /** Units holding a candidate of a sure identifier, ascending; `idTopUnits` those that may be top-level. */
  idUnits: Map<string, number[]>;
  idTopUnits: Map<string, number[]>;
  /** Units that may hold a top-level footnote definition, ascending. */
  footnoteUnits: number[];
  /** undefined: not indexed yet; null: cannot be indexed. */
  index: (UnitDefinitions | null | undefined)[];
  /** Footnote numbers found so far, and how many of `footnoteUnits` they were counted over. */
  numbers: Map<string, number>;
  numbered: number;
  /** A definition turned up that the scan did not foresee: no unit is resolved any more (they stay
   *  source text, which is always written as read). */
  broken: boolean;
  /** The tree of the unit indexed last (positions in the body, passes run), for its own parse. */
  lastTree: { unit: number; tree: Root } | null;
  /** Characters of the units parsed for their definitions so far. */
  parsedChars: number;
  hasTopLevel?: boolean;
}

/** How a unit's tree is made when indexing needs it (positions in the body, dialect passes run). */
export type UnitTreeParser = (plan: DefinitionPlan, unit: number) => Root;

const COLON = 58;
const TOP_PREFIX = /^ {0,3}$/;
const BOM = /^\uFEFF/;

/** The key of a bracket text: what a label and every reference to it have in common. Dropping all white
 *  space and quote markers (a label may run over quoted lines) can only find more candidates. */
function keyOf(inner: string): string {
  return (
    '[' +
    inner
      .replace(/[\s>]+/g, '')
      .toLowerCase()
      .toUpperCase() +
    ']'
  );
}

/** The parser's identifier of a label. */
function normalizeLabel(label: string): string {
  return label
    .replace(/[\t\n\r ]+/g, ' ')
    .replace(/^ | $/g, '')
    .toLowerCase()
    .toUpperCase();
}

// A footnote label the parser surely takes (it refuses white space and brackets; backslashes are left to
// the parser).
const PLAIN_FOOTNOTE_LABEL = /^[^\s[\]\\]{1,999}$/;

// The identifier a label defines, if it is a definition at all; null when the text does not tell. The
// lines of a label in a container start with its prefix, which is not part of the label: only quote
// markers matter there, white space is folded anyway. A footnote label holds no white space; a `^` label
// that is no footnote label is a link's.
function candidateId(inner: string): string | null {
  const lines = /[\r\n]/.test(inner);
  if (lines && inner.includes('>')) return null;
  if (inner.startsWith('^') && !lines && !/[ \t]/.test(inner)) {
    return PLAIN_FOOTNOTE_LABEL.test(inner.slice(1))
      ? 'f:' + normalizeLabel(inner.slice(1)).toLowerCase()
      : null;
  }
  return 'l:' + normalizeLabel(inner).toLowerCase();
}

function escaped(body: string, at: number): boolean {
  let n = 0;
  while (at - n - 1 >= 0 && body.charCodeAt(at - n - 1) === 92) n++;
  return n % 2 === 1;
}

// Whether the line after the line break at `nl` is blank (a label cannot run across it).
function blankAfter(body: string, nl: number): boolean {
  for (let i = nl + 1; i < body.length; i++) {
    const c = body.charCodeAt(i);
    if (c === 10) return true;
    if (c !== 32 && c !== 9 && c !== 13) return false;
  }
  return true;
}

// The offset of the `]` that closes the bracket text opened at `at`, or -1 when another bracket opens
// first or a blank line comes.
function bracketEnd(body: string, at: number): number {
  for (let j = at + 1; j < body.length; j++) {
    const c = body.charCodeAt(j);
    if (c === 92) {
      if (body.charCodeAt(j + 1) !== 10) j++;
    } else if (c === 91) return -1;
    else if (c === 93) return j;
    else if (c === 10 && blankAfter(body, j)) return -1;
  }
  return -1;
}

/** Finds the definition candidates of a body cut into `units` and what each unit may refer to. */
export function definitionPlan(body: string, units: readonly UnitRange[]): DefinitionPlan {
  const plan: DefinitionPlan = {
    body,
    bom: body.charCodeAt(0) === 0xfeff,
    units,
    candidates: units.map(() => []),
    keysIn: units.map(() => new Set()),
    keyUnits: new Map(),
    uncertain: new Set(),
    keyIds: new Map(),
    idUnits: new Map(),
    idTopUnits: new Map(),
    footnoteUnits: [],
    index: units.map(() => undefined),
    numbers: new Map(),
    numbered: 0,
    broken: false,
    lastTree: null,
    parsedChars: 0,
  };
  if (!body.includes(']:')) return plan;
  // Bracket texts never run across a cut: a cut follows a blank line.
  const written: string[][] = units.map(() => []);
  let u = 0;
  for (let at = body.indexOf('['); at >= 0; at = body.indexOf('[', at + 1)) {
    if (escaped(body, at)) continue;
    const end = bracketEnd(body, at);
    if (end < 0) continue;
    while (u + 1 < units.length && units[u].to <= at) u++;
    const inner = body.slice(at + 1, end);
    const key = keyOf(inner);
    written[u].push(key);
    if (body.charCodeAt(end + 1) !== COLON) continue;
    const id = candidateId(inner);
    const lineStart = body.lastIndexOf('\n', at - 1) + 1;
    const top = TOP_PREFIX.test(body.slice(lineStart, at).replace(lineStart === 0 ? BOM : '', ''));
    plan.candidates[u].push({ at, key, id, top, footnote: inner.startsWith('^') });
    pushUnit(plan.keyUnits, key, u);
    if (id === null) plan.uncertain.add(key);
    else {
      let ids = plan.keyIds.get(key);
      if (!ids) plan.keyIds.set(key, (ids = new Set()));
      ids.add(id);
      pushUnit(plan.idUnits, id, u);
      if (top) pushUnit(plan.idTopUnits, id, u);
    }
    if (top && inner.startsWith('^') && plan.footnoteUnits[plan.footnoteUnits.length - 1] !== u)
      plan.footnoteUnits.push(u);
  }
  written.forEach((keys, k) => {
    for (const key of keys) if (plan.keyUnits.has(key)) plan.keysIn[k].add(key);
  });
  return plan;
}

function pushUnit(map: Map<string, number[]>, key: string, unit: number): void {
  const list = map.get(key);
  if (!list) map.set(key, [unit]);
  else if (list[list.length - 1] !== unit) list.push(unit);
}

const SETEXT_UNDERLINE = /^ {0,3}(?:=+|-+)[ \t]*$/;

/** Whether a definition may be read out of the lines of a setext heading: the heading's position then
 *  covers the definition's, and the whole text has no block map (a text that may is parsed whole). */
export function definitionsMayOverlap(plan: DefinitionPlan): boolean {
  const { body } = plan;
  // Lines read from one candidate to the next blank line need no reading for a later one among them.
  let readTo = -1;
  for (const candidates of plan.candidates) {
    for (const { at } of candidates) {
      if (at < readTo) continue;
      for (let start = at; ;) {
        let end = body.indexOf('\n', start);
        if (end < 0) end = body.length;
        const line = body.slice(start, end).replace(/\r$/, '');
        readTo = end;
        if (start > at && /^[ \t]*$/.test(line)) break;
        if (start > at && SETEXT_UNDERLINE.test(line)) return true;
        if (end >= body.length) break;
        start = end + 1;
      }
    }
  }
  return false;
}

/** Whether the plan found any candidate at all (else every unit resolves on its own). */
export function hasCandidates(plan: DefinitionPlan): boolean {
  return plan.keyUnits.size > 0;
}

const DETAILS_OPEN = /<details(?=[\s>/])/i;

// What follows the label of a link definition that the parser surely reads as one, all on its line: a
// destination, maybe a title, nothing else. Backslashes are left to the parser, and so is anything that
// may be a character reference (both are decoded), and parentheses in a bare destination must balance.
const PLAIN_LINK_REST =
  /^[ \t]*(?:<([^<>\\\r\n]+)>|([^\s<>\\\x00-\x1f\x7f]+))(?:[ \t]+(?:"([^"\\\r\n]*)"|'([^'\\\r\n]*)'|\(([^()\\\r\n]*)\)))?[ \t]*\r?$/;
const CHARACTER_REFERENCE = /&[#A-Za-z0-9]+;/;

function balanced(destination: string): boolean {
  let depth = 0;
  for (const c of destination) {
    if (c === '(') depth++;
    else if (c === ')' && --depth < 0) return false;
    if (depth > 16) return false;
  }
  return depth === 0;
}
const PLAIN_LINK_LABEL = /^(?!\^)[^[\]\\\r\n]*[^[\]\\\s][^[\]\\\r\n]*$/;

// A unit whose every `]:` closes the label of a footnote definition, or of a link definition all on one
// line, standing at the start of a line after a blank line with nothing open (link definitions may also
// follow one another), defines exactly those, at the top level: they are read from the text without
// parsing. Null when the unit must be parsed.
function plainDefinitions(plan: DefinitionPlan, k: number): UnitDefinitions | null {
  const { body } = plan;
  const unit = plan.units[k];
  const candidates = plan.candidates[k];
  if (!candidates.length || (unit.from === 0 && plan.bom)) return null;
  const source = body.slice(unit.from, unit.to);
  // A `<details>` group may hold a definition, which is then not at the top level.
  if (DETAILS_OPEN.test(source)) return null;
  let colons = 0;
  for (let i = source.indexOf(']:'); i >= 0; i = source.indexOf(']:', i + 2)) colons++;
  if (colons !== candidates.length) return null;
  let fresh: Set<number> | null = null;
  const result: UnitDefinitions = {
    defined: new Map(),
    links: new Map(),
    footnotes: [],
    rawValues: [],
    rawExact: true,
  };
  // The end of the link definition line just read, when the next line may continue the run.
  let runEnd = -1;
  for (const c of candidates) {
    if (!c.id || (c.at > 0 && body.charCodeAt(c.at - 1) !== 10)) return null;
    let lineEnd = body.indexOf('\n', c.at);
    if (lineEnd < 0 || lineEnd > unit.to) lineEnd = unit.to;
    fresh ??= new Set(freshLineStarts(body, unit.from, unit.to));
    const follows = runEnd >= 0 && runEnd + 1 === c.at;
    if (!fresh.has(c.at) && !(c.id.startsWith('l:') && follows)) return null;
    runEnd = -1;
    const close = bracketEnd(body, c.at);
    if (c.id.startsWith('l:')) {
      const label = body.slice(c.at + 1, close);
      const rest =
        label.length <= 999 && PLAIN_LINK_LABEL.test(label)
          ? PLAIN_LINK_REST.exec(body.slice(close + 2, lineEnd))
          : null;
      if (!rest || CHARACTER_REFERENCE.test(rest[0]) || (rest[2] && !balanced(rest[2])))
        return null;
      // A title may stand on the next line: only another definition (or a blank line) may follow.
      const next = lineEnd + 1;
      if (
        next < unit.to &&
        body.charCodeAt(next) !== 91 &&
        !/^[ \t]*\r?(?:\n|$)/.test(body.slice(next, next + 200))
      )
        return null;
      if (!result.links.has(c.id))
        result.links.set(c.id, {
          url: rest[1] ?? rest[2],
          title: rest[3] ?? rest[4] ?? rest[5] ?? null,
        });
      runEnd = lineEnd;
    } else result.footnotes.push(c.id.slice(2));
    if (!result.defined.has(c.id)) result.defined.set(c.id, c.key);
    // The writer reads labels line by line, and only these lines hold `]:`.
    result.rawValues.push(body.slice(c.at, lineEnd));
  }
  return result;
}

/** What a unit's tree (positions in the body, passes run) defines; its raw blocks are not known yet. */
export function definitionsOfTree(plan: DefinitionPlan, k: number, tree: Root): UnitDefinitions {
  const result: UnitDefinitions = {
    defined: new Map(),
    links: new Map(),
    footnotes: [],
    rawValues: [],
    rawExact: false,
  };
  const visit = (node: Nodes) => {
    if (node.type === 'definition' || node.type === 'footnoteDefinition') {
      const id = (node.type === 'footnoteDefinition' ? 'f:' : 'l:') + node.identifier;
      // The label as written (the node's label has its escapes resolved).
      const start = node.position?.start.offset;
      const end = start === undefined ? -1 : bracketEnd(plan.body, start);
      const key = end < 0 ? '' : keyOf(plan.body.slice(start! + 1, end));
      // Every definition must be one the scan foresaw, or units may have been resolved without it.
      const sure = plan.keyIds.get(key)?.has(id) && plan.idUnits.get(id)?.includes(k);
      if (!(plan.uncertain.has(key) && plan.keyUnits.get(key)?.includes(k)) && !sure)
        plan.broken = true;
      if (!result.defined.has(id)) result.defined.set(id, key);
    }
    if ('children' in node) for (const child of node.children as Nodes[]) visit(child);
  };
  visit(tree);
  for (const node of tree.children) {
    if (node.type !== 'definition' && node.type !== 'footnoteDefinition') continue;
    const id = (node.type === 'footnoteDefinition' ? 'f:' : 'l:') + node.identifier;
    const key = result.defined.get(id)!;
    // A top-level definition where the scan saw none possible would be missed by units before it.
    if (!(plan.uncertain.has(key) && plan.keyUnits.get(key)?.includes(k)))
      if (!plan.idTopUnits.get(id)?.includes(k)) plan.broken = true;
    if (node.type === 'definition' && !result.links.has('l:' + node.identifier))
      result.links.set('l:' + node.identifier, { url: node.url, title: node.title ?? null });
    else if (node.type === 'footnoteDefinition') result.footnotes.push(node.identifier);
  }
  return result;
}

/** Remembers the raw blocks a unit gives (its blocks as in the whole text) and that they are exact. */
export function recordBlocks(plan: DefinitionPlan, k: number, blocks: readonly PMNode[]): void {
  const index = plan.index[k];
  if (!index) return;
  index.rawValues = rawValuesOf(blocks);
  index.rawExact = true;
}

function rawValuesOf(blocks: readonly PMNode[]): string[] {
  const out: string[] = [];
  for (const block of blocks) {
    if (block.type.name !== 'rawBlock') continue;
    const value = block.attrs.value as string;
    if (value.includes(']:')) out.push(value);
  }
  return out;
}

/** Indexes unit `k` (from its text when it holds only plain footnote definitions, else from its tree).
 *  Returns the number of characters parsed. */
export function indexUnit(plan: DefinitionPlan, k: number, parseTree: UnitTreeParser): number {
  if (plan.index[k] !== undefined) return 0;
  const plain = plainDefinitions(plan, k);
  if (plain) {
    plan.index[k] = plain;
    return 0;
  }
  const unit = plan.units[k];
  plan.parsedChars += unit.to - unit.from;
  try {
    const tree = parseTree(plan, k);
    const index = definitionsOfTree(plan, k, tree);
    const empty: References = { definitions: new Map(), footnotes: new Map() };
    const doc = treeToDocument(tree, plan.body, empty);
    const blocks: PMNode[] = [];
    doc.forEach((block) => blocks.push(block));
    index.rawValues = rawValuesOf(blocks);
    // Whether an element paragraph is raw depends on its inline content, which depends on references.
    index.rawExact = !tree.children.some(
      (node, i) => node.type === 'paragraph' && blocks[i]?.type.name === 'rawBlock',
    );
    plan.index[k] = index;
    plan.lastTree = { unit: k, tree };
  } catch {
    plan.index[k] = null;
  }
  return unit.to - unit.from;
}

function hasTopLevel(index: UnitDefinitions, id: string): boolean {
  return id.startsWith('f:') ? index.footnotes.includes(id.slice(2)) : index.links.has(id);
}

/** The next unit to index before unit `k` can be parsed and finished; 'ready' when none is left,
 *  'blocked' when one that is needed cannot be indexed. */
export function nextToIndex(plan: DefinitionPlan, k: number): number | 'ready' | 'blocked' {
  if (plan.broken) return 'blocked';
  const footnoteIds: string[] = [];
  for (const key of plan.keysIn[k]) {
    if (plan.uncertain.has(key)) {
      for (const v of plan.keyUnits.get(key)!) {
        const index = plan.index[v];
        if (index === undefined) return v;
        if (index === null) return 'blocked';
        for (const [id, of] of index.defined)
          if (of === key && id.startsWith('f:') && hasTopLevel(index, id)) footnoteIds.push(id);
      }
      continue;
    }
    // Each identifier: its units in order up to one that defines it (then it is defined), and those
    // that may define it at the top level up to the first that does (which decides its destination or
    // number).
    for (const id of plan.keyIds.get(key)!) {
      for (const v of plan.idUnits.get(id)!) {
        const index = plan.index[v];
        if (index === undefined) return v;
        if (index === null) return 'blocked';
        if (index.defined.has(id)) break;
      }
      for (const v of plan.idTopUnits.get(id) ?? []) {
        const index = plan.index[v];
        if (index === undefined) return v;
        if (index === null) return 'blocked';
        if (hasTopLevel(index, id)) {
          if (id.startsWith('f:')) footnoteIds.push(id);
          break;
        }
      }
    }
  }
  // A footnote's number counts the footnotes first defined before it.
  for (const id of footnoteIds) {
    const next = numberUpTo(plan, id.slice(2));
    if (next !== null) return next;
  }
  return plan.broken ? 'blocked' : 'ready';
}

// Counts footnotes until `id` is numbered; returns a unit to index first, or null when done.
function numberUpTo(plan: DefinitionPlan, id: string): number | 'blocked' | null {
  while (!plan.numbers.has(id) && plan.numbered < plan.footnoteUnits.length) {
    const v = plan.footnoteUnits[plan.numbered];
    const index = plan.index[v];
    if (index === null) return 'blocked';
    const order = index ? index.footnotes : footnotesFromText(plan, v);
    if (!order) return v;
    for (const f of order) if (!plan.numbers.has(f)) plan.numbers.set(f, plan.numbers.size + 1);
    plan.numbered++;
  }
  return null;
}

// The top-level footnote definitions of a unit, in order, when its text tells them: every candidate that
// may be one stands at the start of a line after a blank line, with nothing open, and has a label the
// parser surely takes. Null when the unit must be indexed.
function footnotesFromText(plan: DefinitionPlan, k: number): string[] | null {
  const { body } = plan;
  const unit = plan.units[k];
  if (unit.from === 0 && plan.bom) return null;
  if (DETAILS_OPEN.test(body.slice(unit.from, unit.to))) return null;
  const out: string[] = [];
  let fresh: Set<number> | null = null;
  for (const c of plan.candidates[k]) {
    if (!c.top || !c.footnote) continue;
    if (!c.id?.startsWith('f:') || (c.at > 0 && body.charCodeAt(c.at - 1) !== 10)) return null;
    fresh ??= new Set(freshLineStarts(body, unit.from, unit.to));
    if (!fresh.has(c.at)) return null;
    out.push(c.id.slice(2));
  }
  return out;
}

/** The stand-ins unit `k` is parsed with: every definition elsewhere in the text with a key it holds
 *  (call once `nextToIndex` is 'ready'). */
export function standInsFor(plan: DefinitionPlan, k: number): StandIn[] {
  const own = plan.index[k];
  const out = new Set<string>();
  for (const key of plan.keysIn[k]) {
    for (const v of plan.keyUnits.get(key)!) {
      const index = plan.index[v];
      if (!index || v === k) continue;
      for (const [id, of] of index.defined) if (of === key && !own?.defined.has(id)) out.add(id);
    }
  }
  return [...out];
}

/** The text of the stand-ins, to put after a unit's text (which ends with nothing open). An identifier
 *  written as a label gives itself again: the parser folds case the same way twice. */
export function standInText(standIns: readonly StandIn[]): string {
  if (!standIns.length) return '';
  const lines = standIns.map((id) =>
    id.startsWith('f:') ? `[^${id.slice(2)}]: x` : `[${id.slice(2)}]: x`,
  );
  return `\n\n${lines.join('\n\n')}\n`;
}

/** Whether `nodes` (the top-level nodes parsed from the stand-ins) are exactly those definitions. */
export function areStandIns(nodes: readonly Nodes[], standIns: readonly StandIn[]): boolean {
  return (
    nodes.length === standIns.length &&
    nodes.every((node, i) => {
      const id = standIns[i];
      const type = id.startsWith('f:') ? 'footnoteDefinition' : 'definition';
      return node.type === type && (node as { identifier?: string }).identifier === id.slice(2);
    })
  );
}

/** What the references of unit `k`'s tree resolve to in the whole text. Indexes what it still needs
 *  with `parseTree`; throws DefinitionsUnavailable when a unit it needs cannot be indexed. */
export function referencesOf(
  plan: DefinitionPlan,
  k: number,
  tree: Root,
  parseTree: UnitTreeParser,
): References {
  const refs: References = { definitions: new Map(), footnotes: new Map() };
  if (!hasCandidates(plan)) return refs;
  const links = new Set<string>();
  const footnotes = new Set<string>();
  const visit = (node: Nodes) => {
    if (node.type === 'linkReference' || node.type === 'imageReference') links.add(node.identifier);
    else if (node.type === 'footnoteReference' || node.type === 'footnoteDefinition')
      footnotes.add(node.identifier);
    if ('children' in node) for (const child of node.children as Nodes[]) visit(child);
  };
  visit(tree);
  if (!links.size && !footnotes.size) return refs;
  const indexed = (v: number): UnitDefinitions => {
    indexUnit(plan, v, parseTree);
    const index = plan.index[v];
    if (!index) throw new DefinitionsUnavailable();
    return index;
  };
  // A definition of an identifier comes from a candidate of a key the unit holds: one named with it, or
  // one of a key whose candidates are not all named.
  const unsure: number[] = [];
  for (const key of plan.keysIn[k])
    if (plan.uncertain.has(key)) unsure.push(...plan.keyUnits.get(key)!);
  const unitsOf = (id: string, top: boolean): number[] => {
    const named = (top ? plan.idTopUnits : plan.idUnits).get(id) ?? [];
    return unsure.length ? [...new Set([...named, ...unsure])].sort((a, b) => a - b) : named;
  };
  for (const identifier of links) {
    const id = 'l:' + identifier;
    // A reference resolved: something defines it, which the scan must have found.
    if (!unitsOf(id, false).some((v) => indexed(v).defined.has(id))) plan.broken = true;
    for (const v of unitsOf(id, true)) {
      const definition = indexed(v).links.get(id);
      if (definition) {
        refs.definitions.set(identifier, definition);
        break;
      }
    }
  }
  for (const identifier of footnotes) {
    const id = 'f:' + identifier;
    if (!unitsOf(id, false).some((v) => indexed(v).defined.has(id))) plan.broken = true;
    if (!unitsOf(id, true).some((v) => hasTopLevel(indexed(v), id))) continue;
    for (;;) {
      const next = numberUpTo(plan, identifier);
      if (next === null) break;
      if (next === 'blocked') throw new DefinitionsUnavailable();
      indexed(next);
    }
    const number = plan.numbers.get(identifier);
    if (number !== undefined) refs.footnotes.set(identifier, number);
  }
  if (plan.broken) throw new DefinitionsUnavailable();
  return refs;
}

/** Whether the whole text has a top-level definition (indexes units until one is found). */
export function hasTopLevelDefinitions(plan: DefinitionPlan, parseTree: UnitTreeParser): boolean {
  if (plan.hasTopLevel !== undefined) return plan.hasTopLevel;
  let found = false;
  const units = plan.candidates.flatMap((c, k) => (c.some((d) => d.top) ? [k] : []));
  for (const k of units) {
    indexUnit(plan, k, parseTree);
    const index = plan.index[k];
    // A unit that cannot be read may well hold one.
    if (!index || index.links.size || index.footnotes.length) {
      found = true;
      break;
    }
  }
  return (plan.hasTopLevel = found);
}
