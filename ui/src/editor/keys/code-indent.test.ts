import { describe, expect, test } from 'vitest';
import { TextSelection } from 'prosemirror-state';
import { indentCode, outdentCode } from './code-indent';
import { run, stateOf } from '../test-support/state-fixture';

const code = (state: ReturnType<typeof stateOf>) => state.doc.firstChild!.textContent;

describe('code block indentation', () => {
  test('Tab inserts four spaces at the caret; Shift-Tab takes one unit off the line', () => {
    const tabbed = run(indentCode, stateOf('```\nab‸c\n```'))!;
    expect(code(tabbed)).toBe('ab    c');
    const state = stateOf('```\n\tx\n  y‸\n```');
    const out = run(outdentCode, state)!;
    expect(code(out)).toBe('\tx\ny');
    expect(out.selection.head).toBe(state.selection.head - 2);
  });

  test('with a selection every touched line is shifted and stays selected', () => {
    const state = stateOf('```\none\ntwo\nthree\n```');
    // Select from the middle of "one" to the middle of "two".
    const sel = TextSelection.create(state.doc, 3, 7);
    const selected = state.apply(state.tr.setSelection(sel));
    const indented = run(indentCode, selected)!;
    expect(code(indented)).toBe('    one\n    two\nthree');
    const back = run(outdentCode, indented)!;
    expect(code(back)).toBe('one\ntwo\nthree');
    expect(indented.doc.textBetween(indented.selection.from, indented.selection.to)).toBe(
      '    one\n    tw',
    );
  });

  test('outside code blocks the keys are left to the list and text handling', () => {
    expect(run(indentCode, stateOf('te‸xt'))).toBeNull();
    expect(run(outdentCode, stateOf('te‸xt'))).toBeNull();
  });
});
