// Normalised line numbering: lines counted in the document written block by block, one blank line
// between blocks, after the front matter. Every line/column the UI reports is counted this way.
import type { Node as PMNode } from 'prosemirror-model';
import { blockMarkdown } from './serialize';
import { styleKey } from './style';
import type { MarkdownStyle } from './types';

export type BlockKind = 'codeBlock' | 'table' | 'other';

export interface BlockIndexEntry {
  startLine: number;
  lines: string[];
  kind: BlockKind;
}

/** Where the caret is, in terms of the rendered blocks (reported by the rich editor). */
export interface CaretAnchor {
  blockIndex: number;
  lineInBlock: number;
  colInBlock: number;
  lineText: string;
}

export interface SourcePosition {
  line: number;
  column: number;
}

export interface BlockPosition {
  blockIndex: number;
  lineInBlock: number;
  columnInBlock: number;
  lineText: string;
}

const linesCache = new WeakMap<PMNode, Map<string, string[]>>();
const lineCounts = new WeakMap<PMNode, Map<string, number>>();

function countLines(text: string): number {
  let count = 1;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) count++;
  return count;
}

/** Block index over a document for one writing style; the lines of a node are cached per node object. */
export class NormalizedLineIndex {
  /** The writing style's key: lines are the same for the same key. */
  readonly key: string;

  constructor(private readonly style: MarkdownStyle) {
    this.key = styleKey(style);
  }

  /** How many lines `node` is written as, counted without keeping them (a long document's blocks
   *  are counted whole, its lines are kept only where the caret goes). */
  lineCountOf(node: PMNode): number {
    const lines = linesCache.get(node)?.get(this.key);
    if (lines) return lines.length;
    let perStyle = lineCounts.get(node);
    if (!perStyle) lineCounts.set(node, (perStyle = new Map()));
    let count = perStyle.get(this.key);
    if (count === undefined)
      perStyle.set(this.key, (count = countLines(blockMarkdown(node, this.style))));
    return count;
  }

  /** The lines `node` takes in the text: its own and the blank one that parts it from the next;
   *  summed over the blocks before one, they give where it starts. */
  linesTaken = (node: PMNode): number => this.lineCountOf(node) + 1;

  /** The entry of block `k` of `doc`, which starts at `startLine`. */
  entryOf(doc: PMNode, k: number, startLine: number): BlockIndexEntry {
    const node = doc.child(k);
    const name = node.type.name;
    return {
      startLine,
      lines: this.linesOf(node),
      kind: name === 'codeBlock' || name === 'table' ? name : 'other',
    };
  }

  linesOf(node: PMNode): string[] {
    let perStyle = linesCache.get(node);
    if (!perStyle) linesCache.set(node, (perStyle = new Map()));
    let lines = perStyle.get(this.key);
    if (!lines) perStyle.set(this.key, (lines = blockMarkdown(node, this.style).split('\n')));
    return lines;
  }

  /** The entries of the blocks of `doc`, or of its first `count` blocks only (the lines of a block
   *  depend only on the blocks before it, and writing every block of a long text takes a while). */
  blockIndex(doc: PMNode, frontmatterLines: number, count = doc.childCount): BlockIndexEntry[] {
    const entries: BlockIndexEntry[] = [];
    let line = 1 + frontmatterLines;
    const n = Math.min(count, doc.childCount);
    for (let k = 0; k < n; k++) {
      const entry = this.entryOf(doc, k, line);
      entries.push(entry);
      line += entry.lines.length + 1;
    }
    return entries;
  }

  totalLines(doc: PMNode, frontmatterLines: number): number {
    const entries = this.blockIndex(doc, frontmatterLines);
    const last = entries[entries.length - 1];
    return last ? last.startLine + last.lines.length - 1 : 1 + frontmatterLines;
  }
}

const PREFIX_PIECES = [
  /^ {1,4}/,
  /^\t/,
  /^>{1,3} ?/,
  /^#{1,6} /,
  /^[-*+] /,
  /^\d{1,9}[.)] /,
  /^\[[ xX]\] /,
];

/** Length of the Markdown prefix of a line (quote markers, list markers, heading hashes, indentation). */
export function linePrefixLength(line: string): number {
  if (line.startsWith('|')) return line.length > 1 && /\s/.test(line[1]) ? 2 : 1;
  let at = 0;
  for (;;) {
    const rest = line.slice(at);
    const piece = PREFIX_PIECES.map((re) => re.exec(rest)).find((m) => m && m[0].length > 0);
    if (!piece) return at;
    at += piece[0].length;
  }
}

/** The text with whitespace and Markdown punctuation removed, for matching rendered text to source. */
export function textKey(text: string): string {
  return text.replace(/[\s`*_~[\]()#>|\\/:.-]/g, '');
}

function keysMatch(a: string, b: string): boolean {
  return a !== '' && b !== '' && (a.startsWith(b) || b.startsWith(a));
}

function codePointLength(text: string): number {
  let n = 0;
  for (const _ of text) n++;
  return n;
}

const clamp = (value: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, value));

/** The normalised source position of a caret anchor, or null when its block is not in the index. */
export function caretToSourcePosition(
  anchor: CaretAnchor,
  entries: BlockIndexEntry[],
): SourcePosition | null {
  const entry = entries[anchor.blockIndex];
  return entry ? caretInEntry(anchor, entry) : null;
}

/** The normalised source position of a caret anchor in the block of `entry`. */
export function caretInEntry(anchor: CaretAnchor, entry: BlockIndexEntry): SourcePosition {
  const last = entry.lines.length - 1;
  let offset: number;
  if (entry.kind === 'codeBlock') offset = clamp(anchor.lineInBlock + 1, 0, last);
  else if (entry.kind === 'table')
    offset = clamp(anchor.lineInBlock > 0 ? anchor.lineInBlock + 1 : 0, 0, last);
  else offset = matchLine(entry.lines, anchor);
  const line = entry.lines[offset];
  const prefix = linePrefixLength(line);
  const visible = codePointLength(line.slice(prefix));
  return {
    line: entry.startLine + offset,
    column: prefix + Math.min(Math.max(0, anchor.colInBlock), visible) + 1,
  };
}

function matchLine(lines: string[], anchor: CaretAnchor): number {
  const fallback = clamp(anchor.lineInBlock, 0, lines.length - 1);
  const key = textKey(anchor.lineText);
  if (codePointLength(key) < 3) return fallback;
  const matches = (i: number) =>
    keysMatch(textKey(lines[i].slice(linePrefixLength(lines[i]))), key);
  for (let i = Math.max(0, anchor.lineInBlock); i < lines.length; i++) if (matches(i)) return i;
  for (let i = Math.min(anchor.lineInBlock, lines.length) - 1; i >= 0; i--)
    if (matches(i)) return i;
  return fallback;
}

/** The block, line and column inside it of a normalised source position, or null without blocks. */
export function sourcePositionToBlock(
  entries: BlockIndexEntry[],
  position: SourcePosition,
): BlockPosition | null {
  if (!entries.length) return null;
  let index = 0;
  for (let i = 0; i < entries.length; i++) if (entries[i].startLine <= position.line) index = i;
  const entry = entries[index];
  const offset = clamp(position.line - entry.startLine, 0, entry.lines.length - 1);
  const line = entry.lines[offset];
  const prefix = linePrefixLength(line);
  const lineText = line.slice(prefix);
  const columnInBlock = clamp(position.column - 1 - prefix, 0, codePointLength(lineText));
  let lineInBlock = offset;
  if (entry.kind === 'codeBlock') lineInBlock = Math.max(0, offset - 1);
  else if (entry.kind === 'table' && offset > 0) lineInBlock = offset - 1;
  return { blockIndex: index, lineInBlock, columnInBlock, lineText };
}
