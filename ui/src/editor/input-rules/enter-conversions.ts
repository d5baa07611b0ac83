import type { Node as PMNode } from 'prosemirror-model';
import { TextSelection, type EditorState, type Transaction } from 'prosemirror-state';
import { markdownToDocument } from '../../markdown/index';
import { nodes, schema } from '../core/schema-types';
import { beforeText, blockText } from './before-text';

/** The run of non-empty top-level paragraphs ending with the caret's paragraph. */
interface ParagraphRun {
  /** Index of the first and last paragraph of the run. */
  first: number;
  last: number;
  lines: string[];
  start: number;
  end: number;
}

function paragraphRun(state: EditorState): ParagraphRun | null {
  const { $from, empty } = state.selection;
  if (!empty || $from.depth !== 1 || $from.parent.type !== nodes.paragraph) return null;
  if ($from.parentOffset !== $from.parent.content.size || $from.parent.content.size === 0) {
    return null;
  }
  const doc = state.doc;
  const last = $from.index(0);
  let first = last;
  while (first > 0) {
    const prev = doc.child(first - 1);
    if (prev.type !== nodes.paragraph || prev.content.size === 0) break;
    first--;
  }
  const lines: string[] = [];
  for (let i = first; i <= last; i++) lines.push(...blockText(doc.child(i)).split('\n'));
  const start = $from.before(1) - sizeOf(doc, first, last);
  return { first, last, lines, start, end: $from.after(1) };
}

function sizeOf(doc: PMNode, first: number, last: number): number {
  let n = 0;
  for (let i = first; i < last; i++) n += doc.child(i).nodeSize;
  return n;
}

/** Replaces the run by `block` followed by an empty paragraph that takes the caret. */
function replaceRun(state: EditorState, run: ParagraphRun, block: PMNode): Transaction {
  const tr = state.tr.replaceWith(run.start, run.end, [block, nodes.paragraph.create()]);
  return tr.setSelection(TextSelection.create(tr.doc, run.start + block.nodeSize + 1));
}

const displayMath = (state: EditorState): Transaction | null => {
  const run = paragraphRun(state);
  if (!run) return null;
  const { lines } = run;
  if (lines.length === 1) {
    const m = /^\\\[(.*)\\\]$/.exec(lines[0].trim());
    if (!m || m[1].trim() === '' || m[1].includes('\\]')) return null;
    return replaceRun(state, run, nodes.mathBlock.create({ value: m[1], style: 'bracket' }));
  }
  const open = lines[0].trim();
  const close = lines[lines.length - 1].trim();
  const style =
    open === '$$' && close === '$$'
      ? 'dollar'
      : open === '\\[' && close === '\\]'
        ? 'bracket'
        : null;
  if (!style) return null;
  const value = lines.slice(1, -1).join('\n');
  if (value.trim() === '') return null;
  return replaceRun(state, run, nodes.mathBlock.create({ value, style }));
};

function splitCells(line: string): string[] {
  let body = line.trim();
  if (body.startsWith('|')) body = body.slice(1);
  if (body.endsWith('|') && !body.endsWith('\\|')) body = body.slice(0, -1);
  return body.split(/(?<!\\)\|/).map((c) => c.trim());
}

const DELIMITER_CELL = /^:?-+:?$/;

function isDelimiterRow(line: string): boolean {
  if (!line.includes('-')) return false;
  const cells = splitCells(line);
  return cells.length > 0 && cells.every((c) => DELIMITER_CELL.test(c));
}

function alignmentOf(cell: string): string | null {
  const left = cell.startsWith(':');
  const right = cell.endsWith(':');
  return left && right ? 'center' : right ? 'right' : left ? 'left' : null;
}

function cellContent(text: string): PMNode[] {
  if (text === '') return [];
  try {
    const doc = markdownToDocument(text);
    const first = doc.firstChild;
    if (first && first.type === nodes.paragraph) {
      const inline: PMNode[] = [];
      first.forEach((n) => inline.push(n));
      return inline;
    }
  } catch {
    // Text that does not parse stays as it was typed.
  }
  return [schema.text(text)];
}

const table = (state: EditorState): Transaction | null => {
  const run = paragraphRun(state);
  if (!run) return null;
  const { lines } = run;
  const lastLine = lines[lines.length - 1];
  if (!lastLine.includes('|') && !isDelimiterRow(lastLine)) return null;
  let from = lines.length - 1;
  while (from > 0 && lines[from - 1].includes('|')) from--;
  // The table has to cover the whole run.
  if (from !== 0 || lines.length < 2 || !isDelimiterRow(lines[1])) return null;
  const aligns = splitCells(lines[1]).map(alignmentOf);
  const rows = [lines[0], ...lines.slice(2)].map(splitCells);
  if (rows.some((r) => r.length !== aligns.length)) return null;
  const tableRows = rows.map((cells, r) =>
    nodes.tableRow.create(
      null,
      cells.map((cell, c) =>
        (r === 0 ? nodes.tableHeader : nodes.tableCell).create(
          { align: aligns[c] },
          nodes.paragraph.create(null, cellContent(cell)),
        ),
      ),
    ),
  );
  return replaceRun(state, run, nodes.table.create(null, tableRows));
};

const INLINE_IMAGE_AT_END =
  /!\[((?:\\.|[^\\\]])*)\]\(\s*(<(?:\\.|[^\\>\n])*>|(?:\\.|[^\\\s()])+)(?:\s+("(?:\\.|[^\\"])*"|'(?:\\.|[^\\'])*'))?\s*\)\s*$/;

const unescapeParts = (s: string) => s.replace(/\\([[\]()<>"'\\])/g, '$1');

const image = (state: EditorState): Transaction | null => {
  const before = beforeText(state);
  const m = before && INLINE_IMAGE_AT_END.exec(before.text);
  if (!before || !m) return null;
  const rawSrc = m[2].startsWith('<') ? m[2].slice(1, -1) : m[2];
  const node = nodes.image.create({
    src: unescapeParts(rawSrc),
    alt: unescapeParts(m[1]),
    title: m[3] ? unescapeParts(m[3].slice(1, -1)) : null,
  });
  const from = before.start + m.index;
  const tr = state.tr.replaceWith(from, before.$caret.pos, node);
  return tr.setSelection(TextSelection.create(tr.doc, from + 1));
};

/** Conversions tried on Enter after the block rules, in order. */
export const enterConversions = [displayMath, table, image];
