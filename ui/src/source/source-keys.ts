// Keys and typing aids of the source pane: undo, list continuation on Enter,
// indentation on Tab, bracket pairing and emphasis pairing.
import { closeBrackets, closeBracketsKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap, indentMore } from '@codemirror/commands';
import { deleteMarkupBackward, insertNewlineContinueMarkup } from '@codemirror/lang-markdown';
import { indentUnit, syntaxTree } from '@codemirror/language';
import { searchKeymap } from '@codemirror/search';
import {
  Annotation,
  Facet,
  EditorSelection,
  EditorState,
  Prec,
  StateField,
  type Extension,
} from '@codemirror/state';
import { EditorView, keymap, type KeyBinding } from '@codemirror/view';

/** Characters that wrap a selection when typed over it. */
export const WRAPPING_CHARACTERS = ['*', '_', '~', '`', '='];

const closerAt = Annotation.define<number | null>();

/**
 * Where an automatically inserted closing `**` starts, so that typing `*`
 * in front of it steps over it instead of adding more. Forgotten once the
 * caret leaves the line or gets past it.
 */
const pendingCloser = StateField.define<number | null>({
  create: () => null,
  update(value, tr) {
    const marked = tr.annotation(closerAt);
    if (marked !== undefined) return marked;
    if (value === null) return null;
    if (tr.docChanged) value = tr.changes.mapPos(value, 1);
    const head = tr.state.selection.main;
    const sameLine = tr.state.doc.lineAt(head.head).number === tr.state.doc.lineAt(value).number;
    return head.empty && head.head >= value && head.head < value + 2 && sameLine ? value : null;
  },
});

const boundary = /^$|[\s)\]}>.,;:!?'"，。；：！？、）」》】]/;

function wrapSelections(view: EditorView, mark: string): boolean {
  const state = view.state;
  view.dispatch(
    state.update(
      state.changeByRange((range) => ({
        changes: [
          { from: range.from, insert: mark },
          { from: range.to, insert: mark },
        ],
        range: EditorSelection.range(range.anchor + 1, range.head + 1),
      })),
      { userEvent: 'input.type', scrollIntoView: true },
    ),
  );
  return true;
}

/**
 * Emphasis pairing: a marker typed over a selection wraps it (typed twice it
 * is strong); `**` typed at the start of a word gets its closing `**`.
 * Composition input is left to the input method.
 */
const emphasisInput = EditorView.inputHandler.of((view, from, to, text) => {
  if (view.composing || view.state.readOnly) return false;
  const state = view.state;
  if (WRAPPING_CHARACTERS.includes(text) && state.selection.ranges.every((r) => !r.empty))
    return wrapSelections(view, text);
  if (text !== '*' || from !== to || state.selection.ranges.length !== 1) return false;
  const closer = state.field(pendingCloser);
  if (
    closer !== null &&
    from >= closer &&
    from < closer + 2 &&
    state.sliceDoc(from, from + 1) === '*'
  ) {
    view.dispatch({ selection: { anchor: from + 1 } });
    return true;
  }
  const line = state.doc.lineAt(from);
  const before = state.sliceDoc(Math.max(line.from, from - 2), from);
  const opensWord = before === '*' ? from - 1 === line.from : /^\s\*$/.test(before);
  if (!opensWord || !boundary.test(state.sliceDoc(from, from + 1))) return false;
  view.dispatch({
    changes: { from, insert: '***' },
    selection: { anchor: from + 1 },
    annotations: closerAt.of(from + 1),
    userEvent: 'input.type',
  });
  return true;
});

/** Turns on `continueMarkupByLine` (Markdown text without the grammar's tree). */
export const lineContinuation = Facet.define<boolean, boolean>({
  combine: (values) => values.some(Boolean),
});

const LIST_ITEM = /^(\s*)(?:([-*+])|(\d{1,9})([.)]))(\s+)(\[[ xX]\]\s+)?/;
const QUOTE = /^\s*(?:>\s?)+/;

/**
 * List and quote continuation read from the line alone, for text without
 * the Markdown grammar (a body too large to parse): Enter on an item starts
 * the next one, Enter on an empty item ends the list.
 */
export function continueMarkupByLine(view: EditorView): boolean {
  const state = view.state;
  if (!state.facet(lineContinuation) || state.selection.ranges.length !== 1) return false;
  const { head, empty } = state.selection.main;
  if (!empty) return false;
  const line = state.doc.lineAt(head);
  // Where the grammar's tree reaches, its own continuation has already decided.
  if (syntaxTree(state).length >= line.to) return false;
  const item = LIST_ITEM.exec(line.text);
  const quote = item ? null : QUOTE.exec(line.text);
  const marker = item?.[0] ?? quote?.[0];
  if (!marker || head - line.from < marker.length) return false;
  if (line.text.trim() === marker.trim()) {
    view.dispatch({
      changes: { from: line.from, to: line.to },
      selection: { anchor: line.from },
      userEvent: 'delete',
    });
    return true;
  }
  let next = marker;
  if (item) {
    const [, indent, bullet, number, delimiter, space, task] = item;
    const mark = bullet ?? `${Number(number) + 1}${delimiter}`;
    next = `${indent}${mark}${space}${task ? '[ ] ' : ''}`;
  }
  view.dispatch({
    changes: { from: head, insert: `\n${next}` },
    selection: { anchor: head + 1 + next.length },
    scrollIntoView: true,
    userEvent: 'input',
  });
  return true;
}

/**
 * A line break that keeps the line's leading spaces and tabs. Only those: the
 * space-like character that shows an escaped space counts as text here,
 * while the generic rule would take it for indentation and add a space.
 */
export function insertNewlineKeepingIndent(view: EditorView): boolean {
  const state = view.state;
  if (state.readOnly) return false;
  view.dispatch(
    state.update(
      state.changeByRange((range) => {
        const line = state.doc.lineAt(range.from);
        const before = line.text.slice(0, range.from - line.from);
        const indent = /^[ \t]*/.exec(before)![0];
        const insert = `\n${indent}`;
        return {
          changes: { from: range.from, to: range.to, insert },
          range: EditorSelection.cursor(range.from + insert.length),
        };
      }),
      { scrollIntoView: true, userEvent: 'input' },
    ),
  );
  return true;
}

/**
 * Shift-Tab: each selected line loses up to four columns of its leading
 * spaces and tabs (again only those, never a shown escaped space).
 */
export function outdentLines(view: EditorView): boolean {
  const state = view.state;
  if (state.readOnly) return false;
  const changes: { from: number; to: number }[] = [];
  let lastLine = -1;
  for (const range of state.selection.ranges) {
    for (let pos = range.from; pos <= range.to;) {
      const line = state.doc.lineAt(pos);
      if (line.number > lastLine) {
        lastLine = line.number;
        const lead = /^[ \t]*/.exec(line.text)![0];
        let width = 0;
        let cut = 0;
        while (cut < lead.length && width < 4) {
          width = lead[cut] === '\t' ? 4 : width + 1;
          cut++;
        }
        if (cut) changes.push({ from: line.from, to: line.from + cut });
      }
      pos = line.to + 1;
    }
  }
  if (changes.length)
    view.dispatch(state.update({ changes, userEvent: 'delete.dedent', scrollIntoView: true }));
  return true;
}

/** Enter continues a list or quote; elsewhere it keeps the indentation. */
const enterKeys: KeyBinding[] = [
  {
    key: 'Enter',
    run: (view) =>
      insertNewlineContinueMarkup(view) ||
      continueMarkupByLine(view) ||
      insertNewlineKeepingIndent(view),
  },
  { key: 'Backspace', run: deleteMarkupBackward },
  // Tab and Shift-Tab indent the lines (a list item moves a level), four spaces a step.
  { key: 'Tab', run: indentMore, shift: outdentLines },
];

// Comment toggling is not offered in the source pane.
const standardKeys = defaultKeymap.filter((binding) => binding.key !== 'Mod-/');

export function sourceKeys(): Extension {
  return [
    history(),
    pendingCloser,
    emphasisInput,
    closeBrackets(),
    EditorState.tabSize.of(4),
    indentUnit.of('    '),
    Prec.high(keymap.of(enterKeys)),
    keymap.of([...closeBracketsKeymap, ...historyKeymap, ...searchKeymap, ...standardKeys]),
  ];
}
