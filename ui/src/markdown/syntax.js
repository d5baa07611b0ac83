// The parser configuration of the dialect, in plain JavaScript so that a bare worker (a browser Worker or a
// Node worker thread) can load it without the app's build step. Types: syntax.d.ts.
import { fromMarkdown } from 'mdast-util-from-markdown';
import { gfm } from 'micromark-extension-gfm';
import { gfmFromMarkdown } from 'mdast-util-gfm';
import { math } from 'micromark-extension-math';
import { mathFromMarkdown } from 'mdast-util-math';
import { directive } from 'micromark-extension-directive';
import { directiveFromMarkdown } from 'mdast-util-directive';
import { sectionStarts } from './sections.js';

// Container and leaf directives only: with text directives a colon in running text could become markup.
function blockDirectives() {
  const { flow } = directive();
  return { flow };
}

const options = {
  extensions: [gfm(), math({ singleDollarTextMath: true }), blockDirectives()],
  mdastExtensions: [gfmFromMarkdown(), mathFromMarkdown(), directiveFromMarkdown()],
};

/** Parses a body into the libraries' syntax tree, before the dialect's own passes. */
export function parseSyntaxTree(body) {
  const starts = sectionStarts(body);
  if (starts.length === 0) return fromMarkdown(body, options);
  return parseSections(body, starts);
}

/** The whole text in one parse, as the libraries make it (the reference for the sectioned parse). */
export function parseWhole(body) {
  return fromMarkdown(body, options);
}

function parseSections(body, starts) {
  const children = [];
  let line = 0;
  let from = 0;
  for (const to of [...starts, body.length]) {
    const tree = fromMarkdown(body.slice(from, to), options);
    for (const child of tree.children) {
      shift(child, line, from, new Set());
      children.push(child);
    }
    for (let i = body.indexOf('\n', from); i >= 0 && i < to; i = body.indexOf('\n', i + 1)) line++;
    from = to;
  }
  const whole = fromMarkdown('', options);
  whole.children = children;
  whole.position = { start: { line: 1, column: 1, offset: 0 }, end: endPoint(body) };
  return whole;
}

function shift(node, lines, offset, seen) {
  const position = node.position;
  if (position) {
    for (const point of [position.start, position.end]) {
      if (!point || seen.has(point)) continue;
      seen.add(point);
      point.line += lines;
      if (point.offset !== undefined) point.offset += offset;
    }
  }
  if (node.children) for (const child of node.children) shift(child, lines, offset, seen);
}

function endPoint(body) {
  let line = 1;
  let lastBreak = -1;
  for (let i = body.indexOf('\n'); i >= 0; i = body.indexOf('\n', i + 1)) {
    line++;
    lastBreak = i;
  }
  return { line, column: body.length - lastBreak, offset: body.length };
}
