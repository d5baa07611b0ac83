import { EditorState } from '@codemirror/state';
import { describe, expect, test } from 'vitest';
import { commonmarkExamples, variantsOf } from '../markdown/conformance-support';
import {
  ESCAPED_SPACE,
  SPACE_PLACEHOLDERS,
  fromDisplayForm,
  lineBreakForm,
  shownOffsetToText,
  textOffsetToShown,
  textOffsetsToShown,
  toDisplayForm,
} from './display-form';
import { exactLineBreaks } from './held-text';

/** Through the display form and a CodeMirror document, and back. */
function roundTrip(text: string): string {
  const { shown, form } = toDisplayForm(text);
  const held = EditorState.create({ doc: shown, extensions: exactLineBreaks }).doc.toString();
  expect(held).toBe(shown);
  return fromDisplayForm(held, form);
}

describe('display form round trip', () => {
  const examples = commonmarkExamples();

  test('is the identity on every CommonMark example and its variants', () => {
    let checked = 0;
    for (const example of examples) {
      for (const variant of variantsOf(example.markdown)) {
        expect(roundTrip(variant.body), `example ${example.number} ${variant.name}`).toBe(
          variant.body,
        );
        checked++;
      }
    }
    expect(checked).toBeGreaterThan(examples.length * 3);
  });

  test.each([
    ['crlf throughout', '# T\r\n\r\n- a\r\n- b\r\n'],
    ['mixed breaks', 'a\r\nb\nc\r\n'],
    ['lone carriage return', 'a\rb\r\n'],
    ['carriage return at the end', 'a\r\nb\r'],
    ['byte-order mark', '\uFEFF# Title\n\ntext\n'],
    ['byte-order mark with crlf', '\uFEFF# Title\r\n'],
    ['tabs', '\t- a\n\t\t- b\n\tcode\t\there\n|a\t|b|\n'],
    ['escaped spaces', '&#x20;lead\n\n&#x20;&#x20;two\n'],
    ['escaped space and all placeholders', `&#x20;${SPACE_PLACEHOLDERS.join('')}`],
    ['placeholder already present', '\u2007 and &#x20;\r\n'],
    ['empty', ''],
    ['only breaks', '\r\n\r\n'],
  ])('is the identity for %s', (_name, text) => {
    expect(roundTrip(text)).toBe(text);
  });
});

describe('display form', () => {
  test.each([
    ['an escaped space shows as a figure space', 'a&#x20;b', 'a\u2007b'],
    ['a figure space in the text moves it to an en space', '\u2007&#x20;', '\u2007\u2002'],
    ['crlf is shown as line feeds', 'a\r\nb\r\n', 'a\nb\n'],
    ['mixed breaks are kept', 'a\r\nb\n', 'a\r\nb\n'],
    [
      'with every candidate present nothing is replaced',
      SPACE_PLACEHOLDERS.join('') + ESCAPED_SPACE,
      SPACE_PLACEHOLDERS.join('') + ESCAPED_SPACE,
    ],
  ])('%s', (_name, text, shown) => {
    expect(toDisplayForm(text).shown).toBe(shown);
  });

  test('a placeholder typed in the pane is saved as an escaped space', () => {
    const { form } = toDisplayForm('x');
    expect(fromDisplayForm('\u2007y', form)).toBe('&#x20;y');
  });

  test.each([
    ['a\nb', 'lf'],
    ['a\r\nb\r\n', 'crlf'],
    ['a\r\nb\n', 'raw'],
    ['a\rb', 'raw'],
    ['\r\r\n', 'raw'],
  ] as const)('line breaks of %j are %s', (text, form) => {
    expect(lineBreakForm(text)).toBe(form);
  });

  test('offsets convert between the shown text and the body both ways', () => {
    const text = 'ab\r\n&#x20;c\r\nd';
    const { shown, form } = toDisplayForm(text);
    expect(shown).toBe('ab\n\u2007c\nd');
    const pairs: [number, number][] = [
      [0, 0],
      [2, 2],
      [3, 4],
      [4, 10],
      [5, 11],
      [6, 13],
      [7, 14],
    ];
    for (const [inShown, inText] of pairs) {
      expect(shownOffsetToText(shown, inShown, form)).toBe(inText);
      expect(textOffsetToShown(text, inText, form)).toBe(inShown);
    }
    // Many at once, in any order, agree with one at a time (inside a piece: its start).
    const offsets = [14, 0, 7, 4, 3, 13, 10, 5, 99];
    expect(textOffsetsToShown(text, offsets, form)).toEqual(
      offsets.map((o) => textOffsetToShown(text, o, form)),
    );
    const plain = toDisplayForm('a\nb');
    expect(textOffsetsToShown('a\nb', [3, 1, 9], plain.form)).toEqual([3, 1, 3]);
  });
});
