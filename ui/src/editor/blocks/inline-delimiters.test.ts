import { EditorState, NodeSelection, TextSelection } from 'prosemirror-state';
import { expect, test } from 'vitest';
import { markdownToDocument } from '../../markdown/index';
import { codeDelimiters, delimitedRun } from './inline-delimiters';

/** The run at the caret written as `|` in `marked` (the Markdown with a caret mark). */
function runAt(markdown: string, caretText: string) {
  const doc = markdownToDocument(markdown);
  let at = -1;
  doc.descendants((node, pos) => {
    if (at < 0 && node.isText) {
      const i = node.text!.indexOf(caretText);
      if (i >= 0) at = pos + i + caretText.length;
    }
  });
  const state = EditorState.create({ doc, selection: TextSelection.create(doc, at) });
  const run = delimitedRun(state);
  return (
    run && { text: doc.textBetween(run.from, run.to, '', '$'), open: run.open, close: run.close }
  );
}

test.each([
  ['a **bold** b', 'bold', { text: 'bold', open: '**', close: '**' }],
  ['a *em* b', 'e', { text: 'em', open: '*', close: '*' }],
  ['a ~~gone~~ b', 'gone', { text: 'gone', open: '~~', close: '~~' }],
  ['a <u>under</u> b', 'und', { text: 'under', open: '<u>', close: '</u>' }],
  ['a `co``de` b', 'co', { text: 'co``de', open: '```', close: '```' }],
  ['**bold *both* more**', 'bot', { text: 'both', open: '*', close: '*' }],
  ['plain text', 'plain', null],
])('in %j at %j', (markdown, caret, expected) => {
  expect(runAt(markdown, caret)).toEqual(expected);
});

test('an inline formula next to the caret or selected shows its own delimiters', () => {
  const doc = markdownToDocument('x $$y$$ z');
  let math = -1;
  doc.descendants((n, pos) => {
    if (n.type.name === 'mathInline') math = pos;
  });
  const selected = EditorState.create({ doc, selection: NodeSelection.create(doc, math) });
  expect(delimitedRun(selected)).toMatchObject({ from: math, open: '$$', close: '$$' });
  const after = EditorState.create({ doc, selection: TextSelection.create(doc, math + 1) });
  expect(delimitedRun(after)).toMatchObject({ from: math, to: math + 1 });
});

test.each([
  ['code', ['`', '`']],
  ['a`b', ['``', '``']],
  ['`x', ['`` ', ' ``']],
])('code %j is delimited by %j', (text, expected) => {
  expect(codeDelimiters(text)).toEqual(expected);
});
