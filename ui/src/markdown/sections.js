// Cutting a body into top-level sections that parse exactly as they would in the whole text.
// The parser's cost grows faster than the text, so parsing section by section is much cheaper on long
// documents. A cut is made only before an ATX heading at column 0 that follows a blank line and is not
// inside a fenced code block, a math block, a container directive or an HTML block that runs across
// blank lines; with a blank line before it and nothing open, such a heading always starts a new top-level
// block whatever came before. Link and footnote definitions apply to the whole text: whoever parses
// sections alone gives each the definitions of the others (syntax.js, lazy-definitions.ts).

const HEADING = /^#{1,6}(?:[ \t]|$)/;
const BLANK = /^[ \t]*$/;
const CODE_OPEN = /^ {0,3}(`{3,}|~{3,})(.*)$/;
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
    if (at > 0 && HEADING.test(line)) starts.push(at);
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
// block open; returns whether nothing is open at `to`.
function walkLines(body, from, to, blankBefore, visit) {
  /** @type {({kind: 'code', char: string, size: number} | {kind: 'math', size: number} | {kind: 'directive', size: number} | {kind: 'html', end: RegExp})[]} */
  const open = [];
  let previousBlank = blankBefore;
  let at = from;
  while (at < to) {
    let next = body.indexOf('\n', at);
    if (next < 0 || next > to) next = to;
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
