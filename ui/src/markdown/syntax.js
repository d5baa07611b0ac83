// The parser configuration of the dialect, in plain JavaScript so that a bare worker (a browser Worker or a
// Node worker thread) can load it without the app's build step. Types: syntax.d.ts.
import { fromMarkdown } from 'mdast-util-from-markdown';
import { gfm } from 'micromark-extension-gfm';
import { gfmFromMarkdown } from 'mdast-util-gfm';
import { math } from 'micromark-extension-math';
import { mathFromMarkdown } from 'mdast-util-math';
import { directive } from 'micromark-extension-directive';
import { directiveFromMarkdown } from 'mdast-util-directive';
import { sectionPlan } from './sections.js';

// Container and leaf directives only: with text directives a colon in running text could become markup.
function blockDirectives() {
  const { flow } = directive();
  return { flow };
}

// Literal autolinks (`www.`, `http://`, e-mail addresses) are recognised by the tokenizer only. The
// library's second pass finds them again in the values of text nodes, where escapes are already resolved:
// with it no written form of such text stays text (`http\://a.b` would still open as a link).
function gfmWithoutTextPass() {
  return gfmFromMarkdown().map((extension) => ({ ...extension, transforms: [] }));
}

const options = {
  extensions: [gfm(), math({ singleDollarTextMath: true }), blockDirectives()],
  mdastExtensions: [gfmWithoutTextPass(), mathFromMarkdown(), directiveFromMarkdown()],
};

/** Parses a body into the libraries' syntax tree, before the dialect's own passes. */
export function parseSyntaxTree(body) {
  const { starts, closedAtEnd } = sectionPlan(body);
  if (starts.length === 0) return fromMarkdown(body, options);
  return parseSections(body, starts, closedAtEnd) ?? fromMarkdown(body, options);
}

/** The whole text in one parse, as the libraries make it (the reference for the sectioned parse). */
export function parseWhole(body) {
  return fromMarkdown(body, options);
}

// References resolve against the definitions of the whole text. Each section is parsed on its own; when
// the text has definitions, every section in which a reference may have stayed unresolved (a `[` left in
// its text) is parsed again with stand-ins for all definitions appended after it, whose nodes are then
// dropped. Stand-ins need only the labels: reference nodes carry no destination. Null: parse whole.
function parseSections(body, starts, closedAtEnd) {
  const bounds = [0, ...starts, body.length];
  const trees = [];
  const labels = [];
  for (let k = 0; k + 1 < bounds.length; k++) {
    const tree = fromMarkdown(body.slice(bounds[k], bounds[k + 1]), options);
    trees.push(tree);
    collectDefinitions(tree, body.slice(bounds[k], bounds[k + 1]), labels);
  }
  if (labels.length) {
    if (!closedAtEnd || labels.some((label) => label === null)) return null;
    const keys = labels.map((label) => matchKey(label.replace(/^\[\^?|\]$/g, '')));
    for (let k = 0; k < trees.length; k++) {
      if (!hasBracketText(trees[k])) continue;
      const source = body.slice(bounds[k], bounds[k + 1]);
      // Only the definitions whose label could be written in this section.
      const text = matchKey(source);
      const standIns = labels.filter((_, i) => text.includes(keys[i]));
      if (!standIns.length) continue;
      const tree = fromMarkdown(
        `${source}\n\n${standIns.map((l) => `${l}: x`).join('\n\n')}\n`,
        options,
      );
      const added = tree.children.splice(tree.children.length - standIns.length);
      if (added.some((n) => n.type !== 'definition' && n.type !== 'footnoteDefinition')) {
        return null;
      }
      trees[k] = tree;
    }
  }
  const children = [];
  let line = 0;
  // The parser leaves a leading byte-order mark out of the offsets of the first section only; the other
  // sections are made to count the same way, so that one shift past the mark fits all of them.
  const bom = body.charCodeAt(0) === 0xfeff ? 1 : 0;
  for (let k = 0; k < trees.length; k++) {
    const from = bounds[k];
    const to = bounds[k + 1];
    for (const child of trees[k].children) {
      shift(child, line, k === 0 ? from : from - bom, new Set());
      children.push(child);
    }
    for (let i = body.indexOf('\n', from); i >= 0 && i < to; i = body.indexOf('\n', i + 1)) line++;
  }
  const whole = fromMarkdown('', options);
  whole.children = children;
  whole.position = { start: { line: 1, column: 1, offset: 0 }, end: endPoint(body) };
  return whole;
}

// The written label (`[label]` or `[^label]`) of every definition in a section's tree, anywhere in it;
// null for a label that cannot be repeated on one line.
function collectDefinitions(node, source, labels) {
  if (node.type === 'definition' || node.type === 'footnoteDefinition') {
    const start = node.position?.start.offset;
    const match =
      start === undefined ? null : /^\[((?:[^\\\]\n]|\\.)*)\]:/.exec(source.slice(start));
    labels.push(match ? match[0].slice(0, -1) : null);
  }
  if (node.children) for (const child of node.children) collectDefinitions(child, source, labels);
}

// Labels match case-insensitively with whitespace collapsed; dropping all whitespace and quote markers
// (a label may run over lines inside a block quote) can only find more candidates, never fewer.
function matchKey(text) {
  return text
    .replace(/[\s>]+/g, '')
    .toLowerCase()
    .toUpperCase();
}

function hasBracketText(node) {
  if (node.type === 'text') return node.value.includes('[');
  return Boolean(node.children) && node.children.some(hasBracketText);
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
  // Like the parser, without a leading byte-order mark.
  const bom = body.charCodeAt(0) === 0xfeff ? 1 : 0;
  return {
    line,
    column: body.length - lastBreak - (lastBreak < 0 ? bom : 0),
    offset: body.length - bom,
  };
}
