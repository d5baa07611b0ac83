import { TextSelection } from 'prosemirror-state';
import type { Node as PMNode } from 'prosemirror-model';
import { describe, expect, test } from 'vitest';
import { listBackspace, listEnter, sinkItem } from './list-keys';
import { markdownWithCaret, run, stateOf } from '../test-support/state-fixture';

const press = (command: typeof listEnter, markdown: string) => {
  const next = run(command, stateOf(markdown));
  return next ? markdownWithCaret(next) : null;
};

describe('Enter in lists', () => {
  test.each([
    ['- ab‸cd', '- ab\n- ‸cd\n'],
    ['- [x] done‸', '- [x] done\n- [ ] ‸\n'],
    ['- a\n- ‸', '- a\n\n‸\n'],
    ['3. a\n4. ‸\n5. c', '3. a\n\n‸\n\n4. c\n'],
  ])('%j gives %j', (input, output) => {
    expect(press(listEnter, input)).toBe(output);
  });

  test('in a later paragraph that is empty and last, a new item follows', () => {
    const state = stateOf('- a\n\n  b');
    // Put the caret into a new empty last paragraph of the item.
    const para = state.doc.firstChild!.firstChild!.lastChild!;
    const end = 1 + 1 + state.doc.firstChild!.firstChild!.content.size;
    const tr = state.tr.insert(end, para.type.create());
    const withEmpty = state.apply(tr.setSelection(textAt(tr.doc, end + 1)));
    const next = run(listEnter, withEmpty)!;
    expect(next.doc.toString()).toBe(
      'doc(list(listItem(paragraph("a"), paragraph("b")), listItem(paragraph)))',
    );
  });

  test('outside lists it does nothing', () => {
    expect(press(listEnter, 'plain‸')).toBeNull();
  });
});

describe('Backspace in lists', () => {
  test('an empty item loses its marker first, then goes away', () => {
    const first = run(listBackspace, stateOf('- a\n- ‸'))!;
    expect(first.doc.firstChild!.lastChild!.attrs).toMatchObject({ aligned: true, checked: null });
    const second = run(listBackspace, first)!;
    expect(markdownWithCaret(second)).toBe('- a‸\n');
  });

  test('the only empty item takes its list with it', () => {
    const first = run(listBackspace, stateOf('before\n\n- ‸'))!;
    const second = run(listBackspace, first)!;
    expect(markdownWithCaret(second)).toBe('before‸\n');
  });

  test('at the start of a non-empty item it lifts the item out', () => {
    expect(press(listBackspace, '- a\n- ‸b\n- c')).toBe('- a\n\n‸b\n\n- c\n');
  });

  test('a paragraph right after a list joins its last item', () => {
    const next = run(listBackspace, stateOf('- a\n\n‸tail'))!;
    expect(next.doc.toString()).toBe('doc(list(listItem(paragraph("a"), paragraph("tail"))))');
  });

  test('inside text it leaves the key to the ordinary Backspace', () => {
    expect(press(listBackspace, '- ab‸c')).toBeNull();
  });
});

describe('Tab in lists', () => {
  test('sinks an item under the previous one, keeping the list kind', () => {
    expect(press(sinkItem, '1. a\n2. b‸')).toBe('1. a\n   1. b‸\n');
  });

  test('the first item cannot sink', () => {
    expect(press(sinkItem, '- a‸\n- b')).toBeNull();
  });
});

function textAt(doc: PMNode, pos: number) {
  return TextSelection.create(doc, pos);
}
