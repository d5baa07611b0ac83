// Random single edits made through the editor's document model (ProseMirror transactions on the schema),
// over the CommonMark examples and realistic documents: the saved text must be the text as read with only
// the edited run changed, and must read back as the edited document.
//
// The edited run, in the text as read:
// - typing at a position in a text block (paragraph, heading, table cell, list item paragraph): the
//   innermost inline node the position lies in (a text, a code span, math, raw HTML, a reference, an
//   autolink as a whole since it holds plain text only), both neighbours when it lies between two nodes;
// The figures also count the edits of text that changed only the exact point of the edit in the source
// (where typing went, or from the start to the end of the word that got its mark).
// - toggling a mark on a word: the top-level inline nodes of the text block that the word lies in (both
//   neighbours where it starts or ends at a boundary between them);
// - inserting a block or a list item: the text between the two siblings it goes between (the point after
//   the last one when it is appended, before the first when it is prepended);
// - deleting a block or a list item: the block and the text between it and its neighbours; when two lists
//   of one kind then meet, the second one too (it is written with the other bullet to stay a list), and
//   so for an indented block after a list, or an indented code block after another; the whole list when it
//   was loose only by the blank lines next to the item (it is written loose); the number of the item
//   that comes first in an ordered list (it takes the list's start);
// - moving a top-level block: the deleted block as above, and the text between the blocks it goes between.
// CommonMark examples that are known limits of the dialect (what the writer cannot express) are counted
// but not held to this; in the other CommonMark examples an edit of text may write its whole text block
// anew (their delimiter precedence cases often cannot be kept around a change); counted apart.
// Seeded: ZARVEL_PROPERTY_SEED picks the seed, ZARVEL_PROPERTY_EDITS the number of edits per document.
import { describe, expect, test } from 'vitest';
import { readFileSync, readdirSync } from 'node:fs';
import type { Node as PMNode } from 'prosemirror-model';
import { EditorState, type Transaction } from 'prosemirror-state';
import {
  blockMarkdown,
  buildBaseline,
  detectMarkdownStyle,
  markdownSchema as schema,
  markdownToDocument,
  serializeIncremental,
  splitFrontMatter,
} from './index';
import { sourceInfo, type InlineRun } from './source-map';
import { sameContent } from './same-content';
import { alignTextToSource } from './text-source';
import { commonmarkExamples } from './conformance-support';
import { KNOWN_MEANING_LIMITS } from './conformance-limits';

const SEED = Number(process.env.ZARVEL_PROPERTY_SEED ?? 20261230);
const EDITS_PER_DOCUMENT = Number(process.env.ZARVEL_PROPERTY_EDITS ?? 12);

function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

type Region = [number, number];

interface Edit {
  name: string;
  tr: Transaction;
  /** The edited runs in the body as read, in order. */
  regions: Region[];
  /** For edits of text: the exact points of the edit (kept "at the point" when only they changed). */
  points?: Region[];
  /** For edits of text: the source of the whole text block. */
  block?: Region;
}

const WORDS = [
  'word',
  'new',
  '编辑',
  'x',
  ' more',
  'mid ',
  'a*b',
  '[[Note]]',
  'http://a.b',
  '#tag',
  '1.',
];

/** Whether `saved` is `body` with each region (sorted, disjoint) replaced by some text. */
function onlyRegionsChanged(body: string, saved: string, regions: Region[]): boolean {
  const sorted = [...regions].sort((x, y) => x[0] - y[0]);
  if (!saved.startsWith(body.slice(0, sorted[0][0]))) return false;
  const tail = body.slice(sorted[sorted.length - 1][1]);
  if (!saved.endsWith(tail)) return false;
  let at = sorted[0][0];
  for (let k = 1; k < sorted.length; k++) {
    const between = body.slice(sorted[k - 1][1], sorted[k][0]);
    const found = saved.indexOf(between, at);
    if (found < 0) return false;
    at = found + between.length;
  }
  return at <= saved.length - tail.length;
}

// ---- Where an editor position lies in the source ----

// `exact`: the point itself (or a construct written as one piece); otherwise the innermost inline run the
// position lies in, or at a boundary between two runs both of them.
function pointIn(runs: InlineRun[], offset: number, body: string, exact: boolean): Region {
  let at = 0;
  for (let k = 0; k < runs.length; k++) {
    const run = runs[k];
    const from = at;
    const to = at + run.size;
    at = to;
    if (offset === from) {
      if (exact) return [run.start, run.start];
      return [k > 0 ? runs[k - 1].start : run.start, run.end];
    }
    if (offset >= to) continue;
    // An autolink holds plain text only: anything else makes it a link written out in full.
    const autolink =
      run.mark?.type.name === 'link' &&
      (body[run.start] === '<' || run.children?.[0]?.start === run.start);
    if (run.kind === 'mark' && run.children?.length && (exact || !autolink))
      return pointIn(run.children, offset - from, body, exact);
    if (run.kind === 'text' && run.value !== undefined && exact) {
      const map = alignTextToSource(run.value, body.slice(run.start, run.end));
      const point = map?.[offset - from] ?? -1;
      if (point >= 0) return [run.start + point, run.start + point];
    }
    return [run.start, run.end];
  }
  const last = runs[runs.length - 1];
  return exact ? [last.end, last.end] : [last.start, last.end];
}

/** The top-level inline runs of a text block that the stretch from…to touches (both neighbours of a
 *  boundary). */
function outerRegion(block: PMNode, from: number, to: number): Region | null {
  const info = sourceInfo(block);
  if (!info) return null;
  if (!info.runs?.length) return [info.start, info.end];
  let at = 0;
  let lo = Infinity;
  let hi = -Infinity;
  for (const run of info.runs) {
    const start = at;
    at += run.size;
    if (at >= from && start <= to) {
      lo = Math.min(lo, run.start);
      hi = Math.max(hi, run.end);
    }
  }
  return lo <= hi ? [lo, hi] : [info.start, info.end];
}

function blockRegion(block: PMNode): Region | undefined {
  const info = sourceInfo(block);
  return info && [info.start, info.end];
}

function textRegion(
  block: PMNode,
  from: number,
  to: number,
  body: string,
  exact: boolean,
): Region | null {
  const info = sourceInfo(block);
  if (!info) return null;
  if (!info.runs?.length) return [info.start, info.end];
  return [pointIn(info.runs, from, body, exact)[0], pointIn(info.runs, to, body, exact)[1]];
}

// ---- Picking edits ----

interface Located {
  node: PMNode;
  pos: number;
  parent: PMNode;
  index: number;
}

function collect(doc: PMNode, keep: (node: PMNode, parent: PMNode) => boolean): Located[] {
  const out: Located[] = [];
  doc.descendants((node, pos, parent, index) => {
    if (parent && keep(node, parent)) out.push({ node, pos, parent, index });
    return node.type.name !== 'codeBlock';
  });
  return out;
}

function pick<T>(rand: () => number, list: readonly T[]): T | undefined {
  return list.length ? list[Math.floor(rand() * list.length)] : undefined;
}

/** The text between children `index - 1` and `index` of `parent` (the point at either end). */
function gapRegion(parent: PMNode, index: number, doc: PMNode): Region | null {
  if (parent === doc) return null;
  const before = index > 0 ? sourceInfo(parent.child(index - 1)) : undefined;
  const after = index < parent.childCount ? sourceInfo(parent.child(index)) : undefined;
  if ((index > 0 && !before) || (index < parent.childCount && !after)) return null;
  const lo = before ? before.end : after!.start;
  const hi = after ? after.start : before!.end;
  return [lo, hi];
}

function topGap(index: number, lines: Lines, doc: PMNode): Region {
  const spans = lines.spans;
  if (index === 0) return [lines.start(0), lines.start(0)];
  if (index >= doc.childCount) return [lines.end(spans.length - 1), lines.end(spans.length - 1)];
  return [lines.end(index - 1), lines.start(index)];
}

interface Lines {
  spans: { startLine: number; endLine: number }[];
  start(k: number): number;
  end(k: number): number;
}

function lineTable(body: string, spans: Lines['spans']): Lines {
  const starts = [body.startsWith('\uFEFF') ? 1 : 0];
  const ends: number[] = [];
  for (let i = body.indexOf('\n'); i >= 0; i = body.indexOf('\n', i + 1)) {
    ends.push(i > 0 && body[i - 1] === '\r' ? i - 1 : i);
    starts.push(i + 1);
  }
  ends.push(body.length);
  return {
    spans,
    start: (k) => starts[spans[k].startLine - 1],
    end: (k) => ends[spans[k].endLine - 1],
  };
}

function isDefinition(node: PMNode): boolean {
  let found = false;
  node.descendants((n) => {
    found ||= n.type.name === 'rawBlock' && /^ {0,3}\[[^\]]+\]:/m.test(n.attrs.value);
    return !found;
  });
  return found || (node.type.name === 'rawBlock' && /^ {0,3}\[[^\]]+\]:/.test(node.attrs.value));
}

let currentBody = '';

/** Whether two blocks that come to follow each other could read as one (two lists of one kind; an
 *  indented code block after another one; an indented block after a list): the second is then written
 *  anew. */
function listsMeet(a: PMNode | undefined, b: PMNode | undefined): boolean {
  if (!a || !b) return false;
  const info = sourceInfo(b);
  const source = info ? currentBody.slice(lineStartOf(info.start), info.end) : '';
  if (a.type.name === 'list' && /^[ \t]/.test(source)) return true;
  if (b.type.name === 'codeBlock')
    return a.type.name === 'codeBlock' && /^(?: {4}|\t)/.test(source);
  return a.type === b.type && a.type.name === 'list' && a.attrs.kind === b.attrs.kind;
}

function lineStartOf(offset: number): number {
  return currentBody.lastIndexOf('\n', offset - 1) + 1;
}

/** Whether a list is loose only by the blank lines next to its item `index` (deleting that item then
 *  leaves a list that must be written loose again, between all its items). */
function looseOnlyAround(list: PMNode, index: number): boolean {
  if (list.type.name !== 'list' || list.attrs.spread !== true) return false;
  const infos = list.content.content.map((item) => sourceInfo(item));
  if (infos.some((i) => !i)) return false;
  for (let k = 0; k + 1 < infos.length; k++) {
    const gap = currentBody.slice(infos[k]!.end, infos[k + 1]!.start);
    if (/\n[ \t>]*\r?\n/.test(gap) && k !== index - 1 && k !== index) return false;
  }
  return !infos.some((info) => /\n[ \t>]*\r?\n/.test(currentBody.slice(info!.start, info!.end)));
}

function makeEdit(doc: PMNode, body: string, lines: Lines, rand: () => number): Edit | null {
  const tr = EditorState.create({ doc }).tr;
  const kind = pick(rand, [
    'type',
    'type',
    'type',
    'mark',
    'mark',
    'insert',
    'delete',
    'move',
    'item',
  ] as const)!;
  if (kind === 'type' || kind === 'mark') {
    const blocks = collect(
      doc,
      (n) => (n.type.name === 'paragraph' || n.type.name === 'heading') && !!sourceInfo(n),
    );
    const target = pick(rand, blocks);
    if (!target) return null;
    const size = target.node.content.size;
    if (kind === 'type') {
      const offset = Math.floor(rand() * (size + 1));
      // Typing next to an atom (math, raw HTML, an image) is typing at a boundary like any other.
      const word = pick(rand, WORDS)!;
      const region = textRegion(target.node, offset, offset, body, false);
      const point = textRegion(target.node, offset, offset, body, true);
      if (!region || !point) return null;
      tr.insertText(word, target.pos + 1 + offset);
      return {
        name: `type ${JSON.stringify(word)} at ${offset} of a ${target.node.type.name}`,
        tr,
        regions: [region],
        points: [point],
        block: blockRegion(target.node),
      };
    }
    const words: [number, number][] = [];
    target.node.forEach((child, offset) => {
      if (!child.isText) return;
      for (const match of child.text!.matchAll(/[\p{L}\p{N}]+/gu))
        words.push([offset + match.index!, offset + match.index! + match[0].length]);
    });
    const word = pick(rand, words);
    if (!word) return null;
    const mark = schema.marks[pick(rand, ['em', 'strong', 'code', 'strike'] as const)!].create();
    const from = target.pos + 1 + word[0];
    const to = target.pos + 1 + word[1];
    const has = doc.rangeHasMark(from, to, mark.type);
    if (has) tr.removeMark(from, to, mark.type);
    else tr.addMark(from, to, mark);
    const region = outerRegion(target.node, word[0], word[1]);
    const point = textRegion(target.node, word[0], word[1], body, true);
    if (!region || !point) return null;
    return {
      name: `${has ? 'remove' : 'add'} ${mark.type.name} on ${JSON.stringify(doc.textBetween(from, to))}`,
      tr,
      regions: [region],
      points: [point],
      block: blockRegion(target.node),
    };
  }
  const containers = collect(
    doc,
    (n) => ['blockquote', 'callout', 'detailsBlock'].includes(n.type.name) && !!sourceInfo(n),
  );
  if (kind === 'insert') {
    const node =
      rand() < 0.7
        ? schema.node('paragraph', null, schema.text('New block'))
        : schema.node('heading', { level: 2 }, schema.text('New heading'));
    const inside = rand() < 0.3 ? pick(rand, containers) : undefined;
    const parent = inside?.node ?? doc;
    const index = Math.floor(rand() * (parent.childCount + 1));
    const base = inside ? inside.pos + 1 : 0;
    let pos = base;
    for (let i = 0; i < index; i++) pos += parent.child(i).nodeSize;
    tr.insert(pos, node);
    const region = inside ? gapRegion(parent, index, doc) : topGap(index, lines, doc);
    if (!region) return null;
    return {
      name: `insert a ${node.type.name} at ${index}${inside ? ' in a ' + parent.type.name : ''}`,
      tr,
      regions: [region],
    };
  }
  if (kind === 'item') {
    const lists = collect(doc, (n) => n.type.name === 'list' && !!sourceInfo(n));
    const list = pick(rand, lists);
    if (!list) return null;
    const index = Math.floor(rand() * (list.node.childCount + 1));
    let pos = list.pos + 1;
    for (let i = 0; i < index; i++) pos += list.node.child(i).nodeSize;
    tr.insert(
      pos,
      schema.node('listItem', null, schema.node('paragraph', null, schema.text('Item'))),
    );
    const region = gapRegion(list.node, index, doc);
    if (!region) return null;
    const top = list.parent === doc ? list.index : -1;
    if (top >= 0 && top + 1 < doc.childCount && listsMeet(list.node, doc.child(top + 1)))
      region[1] = lines.end(top + 1);
    return { name: `insert a list item at ${index}`, tr, regions: [region] };
  }
  if (kind === 'delete') {
    const inside =
      rand() < 0.4
        ? pick(
            rand,
            collect(
              doc,
              (n) =>
                ['blockquote', 'callout', 'detailsBlock', 'list'].includes(n.type.name) &&
                n.childCount > 1 &&
                !!sourceInfo(n),
            ),
          )
        : undefined;
    const parent = inside?.node ?? doc;
    if (parent.childCount < 2) return null;
    const index = Math.floor(rand() * parent.childCount);
    // Deleting a definition changes what references elsewhere mean: that is the edit, not a fault.
    if (isDefinition(parent.child(index))) return null;
    let pos = inside ? inside.pos + 1 : 0;
    for (let i = 0; i < index; i++) pos += parent.child(i).nodeSize;
    tr.delete(pos, pos + parent.child(index).nodeSize);
    let region: Region | null;
    if (inside) {
      const before = index > 0 ? sourceInfo(parent.child(index - 1)) : undefined;
      const self = sourceInfo(parent.child(index));
      const after = index + 1 < parent.childCount ? sourceInfo(parent.child(index + 1)) : undefined;
      if (!self) return null;
      region = [before ? before.end : self.start, after ? after.start : self.end];
      if (looseOnlyAround(parent, index))
        region = [sourceInfo(parent)!.start, sourceInfo(parent)!.end];
      // The item that comes first in an ordered list takes the list's start number.
      if (parent.type.name === 'list' && parent.attrs.kind === 'ordered' && index === 0 && after)
        region[1] = Math.max(
          region[1],
          after.start + /^\d*/.exec(currentBody.slice(after.start))![0].length,
        );
    } else {
      const last = doc.childCount - 1;
      region = [
        index > 0 ? lines.end(index - 1) : lines.start(0),
        index < last ? lines.start(index + 1) : lines.end(index),
      ];
      if (index > 0 && index < last && listsMeet(doc.child(index - 1), doc.child(index + 1)))
        region[1] = lines.end(index + 1);
    }
    return {
      name: `delete block ${index}${inside ? ' of a ' + parent.type.name : ''}`,
      tr,
      regions: [region],
    };
  }
  // move
  if (doc.childCount < 3) return null;
  const from = Math.floor(rand() * doc.childCount);
  let to = Math.floor(rand() * (doc.childCount - 1));
  if (to >= from) to++;
  const node = doc.child(from);
  // A block whose text another block has too can be moved as either of them.
  const style = detectMarkdownStyle(body);
  for (let i = 0; i < doc.childCount; i++)
    if (i !== from && blockMarkdown(doc.child(i), style) === blockMarkdown(node, style))
      return null;
  let pos = 0;
  for (let i = 0; i < from; i++) pos += doc.child(i).nodeSize;
  tr.delete(pos, pos + node.nodeSize);
  // `to`: the index in the original document before which the block goes.
  const target = to > from ? to + 1 : to;
  let at = 0;
  for (let i = 0; i < target; i++) if (i !== from) at += doc.child(i).nodeSize;
  tr.insert(at, node);
  const last = doc.childCount - 1;
  const removed: Region = [
    from > 0 ? lines.end(from - 1) : lines.start(0),
    from < last ? lines.start(from + 1) : lines.end(from),
  ];
  const gap = topGap(target, lines, doc);
  const regions: Region[] = [removed, gap];
  if (from > 0 && from < last && listsMeet(doc.child(from - 1), doc.child(from + 1)))
    removed[1] = lines.end(from + 1);
  // A move next to its own place, or into a list pair, makes the regions touch: one region then.
  regions.sort((x, y) => x[0] - y[0]);
  if (regions[0][1] >= regions[1][0])
    return {
      name: `move block ${from} before ${target}`,
      tr,
      regions: [[regions[0][0], Math.max(regions[0][1], regions[1][1])]],
    };
  const at_ = (i: number) => (i >= 0 && i < doc.childCount ? doc.child(i) : undefined);
  // Moving a list next to a list of its kind changes it: such moves are not single-run edits.
  if (listsMeet(at_(target - 1), node) || listsMeet(node, at_(target))) return null;
  return { name: `move block ${from} before ${target}`, tr, regions };
}

// ---- The documents ----

function fixtures(): { name: string; body: string }[] {
  const dir = new URL('./fixtures/', import.meta.url);
  const out: { name: string; body: string }[] = [];
  for (const file of readdirSync(dir)
    .filter((f) => f.endsWith('.md'))
    .sort()) {
    const text = readFileSync(new URL(file, dir), 'utf8');
    const body = splitFrontMatter(text).body;
    let n = 0;
    out.push(
      { name: file, body },
      { name: `${file} (CRLF)`, body: body.replace(/\n/g, '\r\n') },
      // Every other line ends in CRLF.
      { name: `${file} (mixed)`, body: body.replace(/\n/g, () => (n++ % 2 ? '\r\n' : '\n')) },
      { name: `${file} (BOM)`, body: '\uFEFF' + body },
    );
  }
  return out;
}

interface Figures {
  tried: number;
  kept: number;
  /** Edits of text where the whole text block was written anew (allowed for the CommonMark examples,
   *  whose edge cases of delimiter precedence often cannot be kept around a change). */
  wholeBlock: number;
  /** Edits of text that changed the text at the point of the edit only. */
  atPoint: number;
  textEdits: number;
  failures: string[];
}

function run(
  documents: { name: string; body: string; meaningLimit?: boolean }[],
  editsPer: number,
  seed: number,
  wholeBlockAllowed: boolean,
): Figures {
  const figures: Figures = {
    tried: 0,
    kept: 0,
    wholeBlock: 0,
    atPoint: 0,
    textEdits: 0,
    failures: [],
  };
  documents.forEach(({ name, body, meaningLimit }, d) => {
    const { ok, baseline } = buildBaseline(body);
    if (!ok || !baseline.spans.length) return;
    const doc = markdownToDocument(body);
    const style = detectMarkdownStyle(body);
    const lines = lineTable(body, baseline.spans);
    currentBody = body;
    const rand = random(seed + d * 7919);
    for (let e = 0; e < editsPer; e++) {
      const edit = makeEdit(doc, body, lines, rand);
      if (!edit || !edit.tr.docChanged) continue;
      figures.tried++;
      const where = `${name}, edit ${e} (${edit.name}), seed ${seed}`;
      const saved = serializeIncremental(edit.tr.doc, baseline, style);
      const kept = onlyRegionsChanged(body, saved, edit.regions);
      const inBlock = !kept && !!edit.block && onlyRegionsChanged(body, saved, [edit.block]);
      if (inBlock) figures.wholeBlock++;
      let reread = false;
      try {
        reread = sameContent(markdownToDocument(saved), edit.tr.doc);
      } catch {
        reread = false;
      }
      if (kept) figures.kept++;
      if (edit.points) {
        figures.textEdits++;
        if (onlyRegionsChanged(body, saved, edit.points)) figures.atPoint++;
      }
      if ((!(kept || (inBlock && wholeBlockAllowed)) || !reread) && !meaningLimit)
        figures.failures.push(
          `${where}: ${!kept ? 'changed more than the edited run ' + JSON.stringify(edit.regions) : 'reads back differently'}\n  read:  ${JSON.stringify(body)}\n  saved: ${JSON.stringify(saved)}`,
        );
    }
  });
  return figures;
}

describe('random single edits', () => {
  test.each([
    [
      'the CommonMark examples',
      () =>
        commonmarkExamples().map((x) => ({
          name: `example #${x.number}`,
          body: x.markdown,
          meaningLimit: !!KNOWN_MEANING_LIMITS[x.number],
        })),
      Math.max(1, Math.round(EDITS_PER_DOCUMENT / 4)),
      true,
    ],
    ['realistic documents', fixtures, EDITS_PER_DOCUMENT * 5, false],
  ] as const)(
    'over %s change only the edited run and read back as edited',
    (label, documents, editsPer, wholeBlockAllowed) => {
      const figures = run(documents(), editsPer, SEED, wholeBlockAllowed);
      console.log(
        `${label}: ${figures.tried} edits tried, ${figures.kept} kept exactly (only the edited run changed), ${figures.wholeBlock} wrote the edited text block anew; of ${figures.textEdits} edits of text, ${figures.atPoint} changed the text at the point of the edit only (seed ${SEED})`,
      );
      expect(figures.failures.slice(0, 10)).toEqual([]);
    },
    // About 8 ms an edit on a loaded machine, with room.
    60_000 * Math.max(1, EDITS_PER_DOCUMENT / 12),
  );
});
