import { expect, test } from 'vitest';
import { closeHistory, history, undo } from 'prosemirror-history';
import { EditorState, type Transaction } from 'prosemirror-state';
import { markdownToDocument } from '../../markdown/index';
import { UndoGrouping } from './undo-grouping';

/** The editor's grouping decisions on top of a history without time-based grouping. */
function editor(text: string) {
  let state = EditorState.create({
    doc: markdownToDocument(text),
    plugins: [history({ depth: 400, newGroupDelay: Infinity })],
  });
  const grouping = new UndoGrouping();
  const apply = (tr: Transaction) => {
    if (grouping.startsGroup(tr)) closeHistory(tr);
    state = state.apply(tr);
    grouping.observe(tr);
  };
  return {
    type: (chars: string) => {
      for (const ch of chars) apply(state.tr.insertText(ch));
    },
    apply,
    get state() {
      return state;
    },
    undo: () => undo(state, (tr) => (state = state.apply(tr))),
    text: () => state.doc.textContent,
  };
}

test('typing two words undoes word by word', () => {
  const e = editor('x');
  e.type('hello world');
  expect(e.text()).toBe('hello worldx');
  e.undo();
  expect(e.text()).toBe('hello x');
  e.undo();
  expect(e.text()).toBe('x');
});

test('each deletion is its own step, and typing after it starts a new one', () => {
  const e = editor('abc');
  const end = e.state.doc.content.size - 1;
  e.apply(e.state.tr.delete(end - 1, end));
  e.apply(e.state.tr.delete(end - 2, end - 1));
  e.type('Z');
  expect(e.text()).toBe('Za');
  e.undo();
  expect(e.text()).toBe('a');
  e.undo();
  expect(e.text()).toBe('ab');
  e.undo();
  expect(e.text()).toBe('abc');
});

test('typing elsewhere starts a new group; pastes always do', () => {
  const e = editor('abc');
  e.type('1');
  e.apply(e.state.tr.insertText('2', 3));
  e.apply(e.state.tr.insertText('P', 1).setMeta('paste', true));
  expect(e.text()).toBe('P1a2bc');
  e.undo();
  expect(e.text()).toBe('1a2bc');
  e.undo();
  expect(e.text()).toBe('1abc');
});
