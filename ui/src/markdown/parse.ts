// Markdown text to syntax tree: the libraries' parse plus the dialect's own passes.
import type { InlineMath, Math } from 'mdast-util-math';
import type { Nodes, Paragraph, Parents, PhrasingContent, Root, RootContent, Text } from 'mdast';
import { parseSyntaxTree } from './syntax.js';
import { groupDetails } from './details';

/** Parses a body: the syntax tree with indented paragraph starts, bracket math, dollar counts and details groups. */
export function parseMarkdownTree(body: string): Root {
  return postProcessTree(parseSyntaxTree(body), body);
}

/** Runs the dialect's passes over a tree the libraries made from `body` (in place; returns the tree). */
export function postProcessTree(tree: Root, body: string): Root {
  if (body.startsWith(BOM)) shiftPastBom(tree);
  restoreParagraphIndent(tree, body);
  bracketMath(tree, body, 0);
  countDollars(tree, body);
  tree.children = groupDetails(tree.children);
  return tree;
}

const BOM = '\uFEFF';

// The parser drops a leading byte-order mark from its offsets; positions are made to count it again so
// that they slice the body as read.
function shiftPastBom(node: Nodes, seen = new Set<object>()): void {
  const position = node.position;
  if (position) {
    for (const point of [position.start, position.end]) {
      if (seen.has(point)) continue;
      seen.add(point);
      if (point.offset !== undefined) point.offset += 1;
      if (point.line === 1) point.column += 1;
    }
  }
  if ('children' in node) for (const child of node.children as Nodes[]) shiftPastBom(child, seen);
}

function lineStartBefore(body: string, offset: number): number {
  const nl = body.lastIndexOf('\n', offset - 1);
  return nl < 0 && body.startsWith(BOM) ? 1 : nl + 1;
}

// Pass 1: a top-level paragraph indented by 1-3 spaces keeps its spaces as text.
function restoreParagraphIndent(tree: Root, body: string): void {
  for (const node of tree.children) {
    if (node.type !== 'paragraph' || !node.position) continue;
    const start = node.position.start;
    if (start.offset === undefined) continue;
    const lineStart = lineStartBefore(body, start.offset);
    const indent = body.slice(lineStart, start.offset);
    if (indent.length < 1 || indent.length > 3 || !/^ +$/.test(indent)) continue;
    const first = node.children[0];
    const newStart = { line: start.line, column: 1, offset: lineStart };
    if (first && first.type === 'text') {
      first.value = indent + first.value;
      if (first.position) first.position.start = { ...newStart };
    } else {
      const pad: Text = {
        type: 'text',
        value: indent,
        position: { start: { ...newStart }, end: { ...start } },
      };
      node.children.unshift(pad);
    }
    node.position.start = newStart;
  }
}

function sourceOf(node: Nodes, body: string): string | null {
  const start = node.position?.start.offset;
  const end = node.position?.end.offset;
  return start === undefined || end === undefined ? null : body.slice(start, end);
}

/** Source of a node nested in a container, with the container's prefix removed from the lines after the first. */
export function dedentedSourceOf(node: Nodes, body: string): string | null {
  const source = sourceOf(node, body);
  if (source === null || !node.position) return source;
  const strip = node.position.start.column - 1;
  if (strip <= 0) return source;
  const lines = source.split('\n');
  for (let i = 1; i < lines.length; i++) {
    let k = 0;
    while (k < strip && k < lines[i].length && /[ \t>]/.test(lines[i][k])) k++;
    lines[i] = lines[i].slice(k);
  }
  return lines.join('\n');
}

// Pass 2: `\[ … \]` paragraphs become display math; `\( … \)` and `\[ … \]` in text become inline math.
function bracketMath(parent: Parents, body: string, depth: number): void {
  const children = parent.children as Nodes[];
  for (let i = 0; i < children.length; i++) {
    const node = children[i];
    if (node.type === 'paragraph') {
      const math = bracketParagraph(node, body, depth);
      if (math) {
        children[i] = math as Nodes;
        continue;
      }
    }
    if (node.type === 'text') {
      const pieces = splitTextMath(node, body);
      if (pieces) {
        children.splice(i, 1, ...(pieces as Nodes[]));
        i += pieces.length - 1;
      }
      continue;
    }
    if ('children' in node) bracketMath(node as Parents, body, depth + 1);
  }
}

function bracketParagraph(node: Paragraph, body: string, depth: number): Math | null {
  const source = depth === 0 ? sourceOf(node, body) : dedentedSourceOf(node, body);
  if (source === null || source.length < 4 || !source.startsWith('\\[') || !source.endsWith('\\]'))
    return null;
  const value = source.slice(2, -2);
  if (value.trim() === '' || value.includes('\\]')) return null;
  return { type: 'math', value, mathStyle: 'bracket', position: node.position };
}

const ASCII_PUNCTUATION = /[!-/:-@[-`{-~]/;

function unescape(source: string): string {
  return source.replace(/\\([!-/:-@[-`{-~])/g, '$1');
}

// Splits the source of a text node at `\( … \)` and `\[ … \]` pairs; null when there is none or the
// source does not map one-to-one onto the value (character references, container prefixes).
function splitTextMath(node: Text, body: string): PhrasingContent[] | null {
  const source = sourceOf(node, body);
  if (source === null || !source.includes('\\') || unescape(source) !== node.value) return null;
  const out: PhrasingContent[] = [];
  let textStart = 0;
  let i = 0;
  while (i < source.length) {
    if (source[i] !== '\\' || i + 1 >= source.length || !ASCII_PUNCTUATION.test(source[i + 1])) {
      i++;
      continue;
    }
    const kind = source[i + 1];
    if (kind !== '(' && kind !== '[') {
      i += 2;
      continue;
    }
    const closer = kind === '(' ? ')' : ']';
    let j = i + 2;
    let close = -1;
    while (j < source.length) {
      if (source[j] === '\\' && j + 1 < source.length && ASCII_PUNCTUATION.test(source[j + 1])) {
        if (source[j + 1] === closer) {
          close = j;
          break;
        }
        j += 2;
      } else j++;
    }
    if (close < 0 || close === i + 2) {
      i += 2;
      continue;
    }
    if (i > textStart) out.push({ type: 'text', value: unescape(source.slice(textStart, i)) });
    const math: InlineMath = {
      type: 'inlineMath',
      value: source.slice(i + 2, close),
      mathStyle: kind === '(' ? 'paren' : 'bracket',
      delimiters: 1,
    };
    out.push(math);
    i = close + 2;
    textStart = i;
  }
  if (out.length === 0) return null;
  if (textStart < source.length)
    out.push({ type: 'text', value: unescape(source.slice(textStart)) });
  return out;
}

// Pass 3: inline math written with dollars remembers how many it had.
function countDollars(node: Nodes | RootContent, body: string): void {
  if (node.type === 'inlineMath') {
    if (node.mathStyle && node.mathStyle !== 'dollar') return;
    node.mathStyle = 'dollar';
    const source = sourceOf(node, body);
    node.delimiters = source ? Math.max(1, /^\$*/.exec(source)![0].length) : 1;
    return;
  }
  if ('children' in node) for (const child of node.children as Nodes[]) countDollars(child, body);
}
