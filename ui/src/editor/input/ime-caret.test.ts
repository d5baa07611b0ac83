// @vitest-environment jsdom
import { TextSelection } from 'prosemirror-state';
import { EditorView } from 'prosemirror-view';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { scheduleCaretCorrection } from './ime-caret';
import { stateOf } from '../test-support/state-fixture';

const views: EditorView[] = [];
beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
afterEach(() => {
  views.splice(0).forEach((view) => view.destroy());
  vi.useRealTimers();
});

/** A real view over "ab‸" with an input method about to commit `data` at the caret. */
function viewAfterCommit(data: string) {
  const view = new EditorView(document.body.appendChild(document.createElement('div')), {
    state: stateOf('ab‸'),
  });
  views.push(view);
  const at = view.state.selection.from;
  const sizeBefore = view.state.doc.content.size;
  view.dispatch(view.state.tr.insertText(data, at));
  return { view, at, sizeBefore };
}

/** Runs every correction the commit scheduled. */
const settle = () => vi.runOnlyPendingTimers();
const textAndCaret = (view: EditorView) => {
  const { doc, selection } = view.state;
  const text = doc.textContent;
  const offset = selection.head - 1; // inside the one paragraph
  return text.slice(0, offset) + '‸' + text.slice(offset);
};

describe('caret correction after an input-method commit', () => {
  test('a caret left before the committed text is put after it', () => {
    const { view, at, sizeBefore } = viewAfterCommit('你好');
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, at)));
    scheduleCaretCorrection(view, at, sizeBefore, '你好', () => true);
    settle();
    expect(textAndCaret(view)).toBe('ab你好‸');
  });

  test('text typed before the correction runs keeps the caret after it', () => {
    const { view, at, sizeBefore } = viewAfterCommit('你好');
    scheduleCaretCorrection(view, at, sizeBefore, '你好', () => true);
    // The next keys arrive before the correction's timers.
    view.dispatch(view.state.tr.insertText('c'));
    view.dispatch(view.state.tr.insertText('d'));
    settle();
    expect(textAndCaret(view)).toBe('ab你好cd‸');
  });
});
