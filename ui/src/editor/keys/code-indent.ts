import { TextSelection, type Command } from 'prosemirror-state';
import { codeBlockAround } from '../commands/code-block';

const INDENT = '    ';
const UNIT = /^(?: {1,4}|\t)/;

/** Line starts (offsets in the code) of every line touched by [from, to]. */
function lineStarts(code: string, from: number, to: number): number[] {
  const starts: number[] = [];
  let start = code.lastIndexOf('\n', from - 1) + 1;
  for (;;) {
    starts.push(start);
    const next = code.indexOf('\n', start);
    if (next < 0 || next + 1 > to || (next + 1 === to && to > from)) break;
    start = next + 1;
  }
  return starts;
}

/** Tab in a code block: four spaces at the caret, or in front of every selected line. */
export const indentCode: Command = (state, dispatch) => {
  const found = codeBlockAround(state);
  if (!found) return false;
  if (!dispatch) return true;
  const base = found.pos + 1;
  const { from, to, empty } = state.selection;
  if (empty) {
    dispatch(state.tr.insertText(INDENT, from).scrollIntoView());
    return true;
  }
  const code = found.node.textContent;
  const starts = lineStarts(code, from - base, to - base);
  const tr = state.tr;
  for (const s of [...starts].reverse()) tr.insertText(INDENT, base + s);
  const first = base + starts[0];
  tr.setSelection(TextSelection.create(tr.doc, first, tr.mapping.map(to)));
  dispatch(tr.scrollIntoView());
  return true;
};

/** Shift-Tab in a code block: one indentation unit off the current or every selected line. */
export const outdentCode: Command = (state, dispatch) => {
  const found = codeBlockAround(state);
  if (!found) return false;
  if (!dispatch) return true;
  const base = found.pos + 1;
  const { from, to, empty } = state.selection;
  const code = found.node.textContent;
  const starts = lineStarts(code, from - base, empty ? from - base : to - base);
  const tr = state.tr;
  for (const s of [...starts].reverse()) {
    const unit = UNIT.exec(code.slice(s));
    if (unit) tr.delete(base + s, base + s + unit[0].length);
  }
  if (!tr.docChanged) return true;
  if (!empty) {
    const first = tr.mapping.map(base + starts[0], -1);
    tr.setSelection(TextSelection.create(tr.doc, first, tr.mapping.map(to)));
  }
  dispatch(tr.scrollIntoView());
  return true;
};
