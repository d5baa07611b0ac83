// Far parts of a long document kept as few top-level nodes. The browser's and the editor's work on
// every key press grows with the number of top-level blocks, so blocks far from where the user is
// are folded into runs: one `sourceSection` node standing for consecutive blocks of the text as read
// (source placeholders and blocks parsed from them), holding their source. A run stands in the
// baseline and in the document alike, so an unchanged run is saved from the text as read; unfolding
// it gives back the very nodes it stands for. Only blocks the user has not changed are folded, which
// keeps every position the editor's history refers to outside a run.
import type { Node as PMNode } from 'prosemirror-model';
import {
  type ParsedText,
  baselineIndexOf,
  expandAllSections,
  isPendingSection,
  SLICE_INDEX_CHARS,
  placeUnit,
  takeUnit,
} from './lazy-sections';
import { markdownSchema } from './schema';
import type { Baseline, BlockSpan } from './types';

/** Runs hold at most about this much source: a run that must be shown stays quick to draw. */
export const RUN_MAX_CHARS = 256 * 1024;

interface Home {
  baseline: Baseline;
  span: BlockSpan;
}

interface Run {
  baseline: Baseline;
  parts: PMNode[];
  spans: BlockSpan[];
}

// Every block of a baseline that may be folded → its baseline and span.
const homes = new WeakMap<PMNode, Home>();
const runs = new WeakMap<PMNode, Run>();
const lineStarts = new WeakMap<Baseline, Uint32Array>();

/** Remembers where the blocks of `baseline` stand, so that they can be folded later. */
export function registerBlocks(
  baseline: Baseline,
  blocks = baseline.blocks,
  spans = baseline.spans,
) {
  blocks.forEach((block, k) => homes.set(block, { baseline, span: spans[k] }));
}

export function isRun(node: PMNode): boolean {
  return runs.has(node);
}

/** The nodes a run stands for, or null for any other node. */
export function runParts(node: PMNode): readonly PMNode[] | null {
  return runs.get(node)?.parts ?? null;
}

/** The first block a run stands for, with its lines; null for any other node. */
export function firstPartOfRun(node: PMNode): { node: PMNode; span: BlockSpan } | null {
  const run = runs.get(node);
  return run && run.parts.length > 0 ? { node: run.parts[0], span: run.spans[0] } : null;
}

/** Whether `node` is a block of the text as read that has not been changed. */
export function isFoldable(node: PMNode): boolean {
  return homes.has(node);
}

/** Index of a registered block in its baseline, or −1 when the baseline no longer holds it there. */
function indexInBaseline(node: PMNode): number {
  const home = homes.get(node);
  if (!home) return -1;
  const index = baselineIndexOf(home.baseline, home.span.startLine);
  return index >= 0 && home.baseline.blocks[index] === node ? index : -1;
}

function startsOfLines(baseline: Baseline): Uint32Array {
  let starts = lineStarts.get(baseline);
  if (starts) return starts;
  const body = baseline.body;
  let count = 1;
  for (let i = body.indexOf('\n'); i >= 0; i = body.indexOf('\n', i + 1)) count++;
  starts = new Uint32Array(count + 1);
  let k = 1;
  for (let i = body.indexOf('\n'); i >= 0; i = body.indexOf('\n', i + 1)) starts[k++] = i + 1;
  starts[count] = body.length + 1;
  lineStarts.set(baseline, starts);
  return starts;
}

/** The source of lines `from`…`to` (1-based, inclusive), with line feeds only. */
function sourceOfLines(baseline: Baseline, from: number, to: number): string {
  const starts = startsOfLines(baseline);
  const text = baseline.body.slice(starts[from - 1], Math.max(starts[from - 1], starts[to] - 1));
  return text.includes('\r') ? text.replace(/\r\n/g, '\n') : text;
}

/**
 * One run for consecutive nodes `nodes` of the document, which must be consecutive blocks of one
 * baseline (unchanged blocks, placeholders or runs); the baseline then holds the run in their place.
 * Null when they are not.
 */
export function foldBlocks(nodes: readonly PMNode[]): PMNode | null {
  if (nodes.length === 0) return null;
  const first = indexInBaseline(nodes[0]);
  if (first < 0) return null;
  const baseline = homes.get(nodes[0])!.baseline;
  for (let k = 1; k < nodes.length; k++) {
    if (baseline.blocks[first + k] !== nodes[k]) return null;
  }
  const parts: PMNode[] = [];
  const spans: BlockSpan[] = [];
  nodes.forEach((node, k) => {
    const run = runs.get(node);
    if (run) {
      parts.push(...run.parts);
      spans.push(...run.spans);
    } else {
      parts.push(node);
      spans.push(baseline.spans[first + k]);
    }
  });
  const span = {
    startLine: baseline.spans[first].startLine,
    endLine: baseline.spans[first + nodes.length - 1].endLine,
  };
  const text = sourceOfLines(baseline, span.startLine, span.endLine);
  const run = markdownSchema.node('sourceSection', null, text ? [markdownSchema.text(text)] : []);
  runs.set(run, { baseline, parts, spans });
  homes.set(run, { baseline, span });
  baseline.blocks.splice(first, nodes.length, run);
  baseline.spans.splice(first, nodes.length, span);
  return run;
}

/** A pending placeholder parsed (by a parse worker when `fromWorker` is given) and its blocks put
 *  into its baseline in its place (and remembered
 *  there, so that they can be folded again); null when it is none or cannot be parsed, or when it still
 *  waits for other units' definitions after reading about `limitChars` of them (it then stays
 *  pending). */
export function expandPlaceholder(
  node: PMNode,
  limitChars = Infinity,
  fromWorker?: ParsedText,
): PMNode[] | null {
  const placed = placeUnit(node, limitChars, fromWorker);
  if (!placed) return null;
  registerBlocks(placed.baseline, placed.blocks, placed.spans);
  return placed.blocks;
}

/** The nodes a run stands for, put back into its baseline in its place; null for any other node. */
export function unfoldRun(node: PMNode): PMNode[] | null {
  const run = runs.get(node);
  if (!run) return null;
  const index = indexInBaseline(node);
  if (index < 0) return null;
  runs.delete(node);
  run.baseline.blocks.splice(index, 1, ...run.parts);
  run.baseline.spans.splice(index, 1, ...run.spans);
  return run.parts;
}

/**
 * Parses pending placeholders inside a run (at most until `deadline`, a `performance.now()` time);
 * the run's text stays as it is, and unfolding it later gives the parsed blocks at once. Returns how
 * many placeholders are still pending in it, and how many were parsed.
 */
export function parseInsideRun(node: PMNode, deadline: number): { left: number; parsed: number } {
  const run = runs.get(node);
  if (!run) return { left: 0, parsed: 0 };
  let left = 0;
  let done = 0;
  for (let k = 0; k < run.parts.length; k++) {
    const part = run.parts[k];
    if (!isPendingSection(part)) continue;
    if (performance.now() >= deadline) {
      left++;
      continue;
    }
    const parsed = takeUnit(part, SLICE_INDEX_CHARS);
    // A unit that cannot be parsed stays as its placeholder, now plain source text; one that waits
    // for other units' definitions stays pending.
    if (!parsed) {
      if (isPendingSection(part)) left++;
      continue;
    }
    registerBlocks(run.baseline, parsed.blocks, parsed.spans);
    run.parts.splice(k, 1, ...parsed.blocks);
    run.spans.splice(k, 1, ...parsed.spans);
    k += parsed.blocks.length - 1;
    done++;
  }
  return { left, parsed: done };
}

/**
 * A new node for a run whose parts were parsed inside it, standing for the same blocks (the baseline
 * holds it in place of the old one): the document then changes, so that what is derived from its
 * blocks (the outline) is derived again. Null for any other node.
 */
export function renewRun(node: PMNode): PMNode | null {
  const run = runs.get(node);
  const index = run ? indexInBaseline(node) : -1;
  if (!run || index < 0) return null;
  const renewed = markdownSchema.node('sourceSection', null, node.content);
  runs.delete(node);
  runs.set(renewed, run);
  homes.set(renewed, homes.get(node)!);
  run.baseline.blocks[index] = renewed;
  return renewed;
}

/** The number of blocks of the text as read that `node` stands for: a run's parts, else one. */
export function blocksStoodFor(node: PMNode): number {
  return runs.get(node)?.parts.length ?? 1;
}

/**
 * Puts the parse of `part`, a pending placeholder inside the run `node`, made by a parse worker, in
 * its place there; the run's text stays as it is. False when `part` is no part of that run.
 */
export function parsePartOfRun(node: PMNode, part: PMNode, fromWorker: ParsedText): boolean {
  const run = runs.get(node);
  const k = run ? run.parts.indexOf(part) : -1;
  if (!run || k < 0) return false;
  const parsed = takeUnit(part, Infinity, fromWorker);
  // A unit that cannot be parsed stays as its placeholder, now plain source text.
  if (!parsed) return true;
  registerBlocks(run.baseline, parsed.blocks, parsed.spans);
  run.parts.splice(k, 1, ...parsed.blocks);
  run.spans.splice(k, 1, ...parsed.spans);
  return true;
}

/** The number of placeholders of `doc` that are not parsed yet, inside runs too. */
export function pendingPlaceholders(doc: PMNode): number {
  let count = 0;
  doc.forEach((node) => {
    if (isPendingSection(node)) count++;
    else for (const part of runParts(node) ?? []) if (isPendingSection(part)) count++;
  });
  return count;
}

/**
 * The document of a long text as opened, with the placeholders after the first `keep` folded into
 * runs: the editor starts with few top-level nodes whatever the length.
 */
export function foldOpened(doc: PMNode, keep: number): PMNode {
  const out: PMNode[] = [];
  let group: PMNode[] = [];
  let size = 0;
  let seen = 0;
  const flush = () => {
    // A placeholder alone is folded too: inside a run it is parsed ahead without growing the page.
    const run = group.length > 0 ? foldBlocks(group) : null;
    if (run) out.push(run);
    else out.push(...group);
    group = [];
    size = 0;
  };
  doc.forEach((node) => {
    const far = isPendingSection(node) && seen++ >= keep;
    if (!far) {
      flush();
      out.push(node);
      return;
    }
    if (size + node.nodeSize > RUN_MAX_CHARS) flush();
    group.push(node);
    size += node.nodeSize;
  });
  flush();
  return out.length === doc.childCount ? doc : markdownSchema.node('doc', null, out);
}

/** `doc` with every run unfolded and every placeholder parsed that can be. */
export function unfoldEverything(doc: PMNode): PMNode {
  let changed = false;
  const out: PMNode[] = [];
  doc.forEach((node) => {
    const parts = unfoldRun(node);
    if (parts) changed = true;
    out.push(...(parts ?? [node]));
  });
  const unfolded = changed ? markdownSchema.node('doc', null, out) : doc;
  return expandAllSections(unfolded);
}

/** Whether `baseline` still holds far parts of a long text (placeholders or runs): parsing the text
 *  again would parse them all, so a save keeps writing against this baseline. */
export function holdsFarParts(baseline: Baseline): boolean {
  return baseline.blocks.some((node) => isPendingSection(node) || runs.has(node));
}
