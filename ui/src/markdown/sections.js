// Cutting a body into top-level sections that parse exactly as they would in the whole text.
// The parser's cost grows faster than the text, so parsing section by section is much cheaper on long
// documents. A cut is made only before an ATX heading at column 0 that follows a blank line and is not
// inside a fenced code block, a math block, a container directive or an HTML block that runs across
// blank lines; with a blank line before it and nothing open, such a heading always starts a new top-level
// block whatever came before. Link and footnote definitions apply to the whole text: whoever parses
// sections alone gives each the definitions of the others (syntax.js, lazy-definitions.ts).

const HEADING = /^#{1,6}(?:[ \t]|$)/;
const BLANK = /^[ \t]*$/;
// Any character may follow the fence, line and paragraph separators too.
const CODE_OPEN = /^ {0,3}(`{3,}|~{3,})(.*)$/s;
const MATH_OPEN = /^ {0,3}(\${2,})/;
const DIRECTIVE_OPEN = /^ {0,3}(:{3,})[A-Za-z]/;
const DIRECTIVE_CLOSE = /^ {0,3}(:{3,})[ \t]*$/;
const HTML_BLOCKS = [
  [/^ {0,3}<(?:script|pre|style|textarea)(?:[ \t>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<\?/, /\?>/],
  [/^ {0,3}<![A-Za-z]/, />/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
];

/**
 * Offsets at which `body` may be cut into independently parsed sections (each the start of a line),
 * in ascending order; empty when the text must be parsed whole.
 * @param {string} body
 * @returns {number[]}
 */
export function sectionStarts(body) {
  return sectionPlan(body).starts;
}

/**
 * The cuts of `body`, and whether nothing is left open at its end (so that more text can be appended
 * after a blank line without becoming part of an unfinished block).
 * @param {string} body
 * @returns {{starts: number[], closedAtEnd: boolean}}
 */
export function sectionPlan(body) {
  // A lone carriage return ends a line for the parser but not here: such texts are parsed whole.
  if (/\r(?!\n)/.test(body)) return { starts: [], closedAtEnd: false };
  /** @type {number[]} */
  const starts = [];
  const closedAtEnd = walkLines(body, 0, body.length, false, (at, line) => {
    if (at > 0 && line !== null && HEADING.test(line)) starts.push(at);
  });
  return { starts, closedAtEnd };
}

/**
 * Offsets of the lines of `body.slice(from, to)` that follow a blank line (or stand at `from`) with
 * nothing open: each starts a top-level block whatever came before it, unless it continues a list.
 * `from` must itself be such a place (the top of the text or a cut of `sectionPlan`).
 * @param {string} body
 * @param {number} from
 * @param {number} to
 * @returns {number[]}
 */
export function freshLineStarts(body, from, to) {
  /** @type {number[]} */
  const out = [];
  walkLines(body, from, to, true, (at) => out.push(at));
  return out;
}

// Visits every line that follows a blank line with no fence, math block, directive or multi-line HTML
// block open (with its text, or null for a line that starts with none of the markers below, which can
// be no heading); returns whether nothing is open at `to`.
function walkLines(body, from, to, blankBefore, visit) {
  /** @type {({kind: 'code', char: string, size: number} | {kind: 'math', size: number} | {kind: 'directive', size: number} | {kind: 'html', end: RegExp})[]} */
  const open = [];
  let previousBlank = blankBefore;
  let at = from;
  while (at < to) {
    let next = body.indexOf('\n', at);
    if (next < 0 || next > to) next = to;
    // Most lines can open, close or cut nothing: only a line whose first character after at most
    // three spaces is one of the markers below can, or any line while an HTML block is open (and the
    // first line, which may start with a byte-order mark). The others are told apart from blank
    // lines without being cut out of the text.
    let first = at;
    while (first < next && first - at < 3 && body.charCodeAt(first) === 32) first++;
    const marker = first < next ? body.charCodeAt(first) : -1;
    const top0 = open[open.length - 1];
    if ((!top0 || top0.kind !== 'html') && !isMarker(marker) && at !== 0) {
      if (!top0 && previousBlank) visit(at, null);
      previousBlank = blankBetween(body, first, next);
      at = next + 1;
      continue;
    }
    let line = body.slice(at, next).replace(/\r$/, '');
    // The parser reads the first line without its byte-order mark.
    if (at === 0 && line.charCodeAt(0) === 0xfeff) line = line.slice(1);
    const top = open[open.length - 1];
    if (top && top.kind === 'html') {
      if (top.end.test(line)) open.pop();
    } else if (top && top.kind === 'code') {
      const close = /^ {0,3}(`{3,}|~{3,})[ \t]*$/.exec(line);
      if (close && close[1][0] === top.char && close[1].length >= top.size) open.pop();
    } else if (top && top.kind === 'math') {
      const close = /^ {0,3}(\${2,})[ \t]*$/.exec(line);
      if (close && close[1].length >= top.size) open.pop();
    } else {
      const closer = top ? DIRECTIVE_CLOSE.exec(line) : null;
      if (closer && closer[1].length >= top.size) open.pop();
      else {
        if (!top && previousBlank) visit(at, line);
        opener(line, open);
      }
    }
    previousBlank = BLANK.test(line);
    at = next + 1;
  }
  return open.length === 0;
}

// First characters of the lines that may open or close a block or start a section: # $ : < ` ~
function isMarker(c) {
  return c === 35 || c === 36 || c === 58 || c === 60 || c === 96 || c === 126;
}

// Whether the characters from `from` to the line break at `to` are spaces and tabs (a carriage
// return before the break included).
function blankBetween(body, from, to) {
  for (let i = from; i < to; i++) {
    const c = body.charCodeAt(i);
    if (c !== 32 && c !== 9 && !(c === 13 && i === to - 1)) return false;
  }
  return true;
}

function opener(line, open) {
  const code = CODE_OPEN.exec(line);
  if (code && !(code[1][0] === '`' && code[2].includes('`'))) {
    open.push({ kind: 'code', char: code[1][0], size: code[1].length });
    return;
  }
  const math = MATH_OPEN.exec(line);
  if (math) {
    // A dollar after the fence makes the line inline math (`$$x$$`), not an open block.
    if (!line.slice(math[0].length).includes('$'))
      open.push({ kind: 'math', size: math[1].length });
    return;
  }
  const directive = DIRECTIVE_OPEN.exec(line);
  if (directive) {
    open.push({ kind: 'directive', size: directive[1].length });
    return;
  }
  for (const [start, end] of HTML_BLOCKS) {
    const match = start.exec(line);
    if (match) {
      if (!end.test(line.slice(match[0].length))) open.push({ kind: 'html', end });
      return;
    }
  }
}
