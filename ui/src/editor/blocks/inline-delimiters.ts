/**
 * The Markdown delimiters of the formatted run at the caret, shown as
 * non-editable widgets at both ends of the run: an inline formula next to
 * the caret first, else the code run, else the shortest of the strong,
 * emphasis, strike and underline runs touching the caret.
 */
import type { Mark, Node as PMNode, ResolvedPos } from 'prosemirror-model';
import { NodeSelection, Plugin, type EditorState } from 'prosemirror-state';
import { Decoration, DecorationSet } from 'prosemirror-view';
import { mathDelimiters } from './math-source';

export interface DelimitedRun {
  from: number;
  to: number;
  open: string;
  close: string;
}

const SIMPLE: Record<string, [string, string]> = {
  strong: ['**', '**'],
  em: ['*', '*'],
  strike: ['~~', '~~'],
  underline: ['<u>', '</u>'],
};

/** Backticks one longer than the longest run inside, padded when the text touches a backtick. */
export function codeDelimiters(text: string): [string, string] {
  const longest = Math.max(0, ...[...text.matchAll(/`+/g)].map((m) => m[0].length));
  const ticks = '`'.repeat(longest + 1);
  const pad = text.startsWith('`') || text.endsWith('`') ? ' ' : '';
  return [ticks + pad, pad + ticks];
}

function mathRun(node: PMNode, from: number): DelimitedRun {
  const [open, close] = mathDelimiters(node.attrs.style, node.attrs.delimiters ?? 1);
  return { from, to: from + node.nodeSize, open, close };
}

/** The maximal run of `mark` (by type) in the parent of `$pos` that touches it, or null. */
function markRun($pos: ResolvedPos, has: (marks: readonly Mark[]) => boolean) {
  const parent = $pos.parent;
  const start = $pos.start();
  const offset = $pos.parentOffset;
  let runFrom = -1;
  let found: { from: number; to: number } | null = null;
  let pos = 0;
  parent.forEach((child) => {
    const end = pos + child.nodeSize;
    if (child.isText && has(child.marks)) {
      if (runFrom < 0) runFrom = pos;
      if (!found && offset >= runFrom && offset <= end) found = { from: runFrom, to: end };
      else if (found && found.to === pos) found.to = end;
    } else runFrom = -1;
    pos = end;
  });
  const run = found as { from: number; to: number } | null;
  return run ? { from: start + run.from, to: start + run.to } : null;
}

export function delimitedRun(state: EditorState): DelimitedRun | null {
  const sel = state.selection;
  if (sel instanceof NodeSelection && sel.node.type.name === 'mathInline')
    return mathRun(sel.node, sel.from);
  if (!sel.empty || !sel.$from.parent.isTextblock || sel.$from.parent.type.spec.code) return null;
  const $pos = sel.$from;
  const after = $pos.nodeAfter;
  const before = $pos.nodeBefore;
  if (after?.type.name === 'mathInline') return mathRun(after, $pos.pos);
  if (before?.type.name === 'mathInline') return mathRun(before, $pos.pos - before.nodeSize);
  const code = markRun($pos, (marks) => marks.some((m) => m.type.name === 'code'));
  if (code) {
    const [open, close] = codeDelimiters(state.doc.textBetween(code.from, code.to));
    return { ...code, open, close };
  }
  let best: DelimitedRun | null = null;
  for (const [name, [open, close]] of Object.entries(SIMPLE)) {
    const run = markRun($pos, (marks) => marks.some((m) => m.type.name === name));
    if (run && (!best || run.to - run.from < best.to - best.from)) best = { ...run, open, close };
  }
  return best;
}

const widget = (text: string) => () => {
  const span = document.createElement('span');
  span.className = 'md-source-delim';
  span.contentEditable = 'false';
  span.textContent = text;
  return span;
};

export function inlineDelimiters(editable: () => boolean): Plugin {
  return new Plugin({
    props: {
      decorations(state) {
        if (!editable()) return null;
        const run = delimitedRun(state);
        if (!run) return null;
        return DecorationSet.create(state.doc, [
          Decoration.widget(run.from, widget(run.open), { side: -1, key: `o${run.open}` }),
          Decoration.widget(run.to, widget(run.close), { side: 1, key: `c${run.close}` }),
        ]);
      },
    },
  });
}
