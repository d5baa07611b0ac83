import { describe, expect, test } from 'vitest';
import { chainCommands } from 'prosemirror-commands';
import { enterRules, spaceRules } from '../keys/editor-keymap';
import { listEnter } from '../keys/list-keys';
import {
  markdownOf,
  markdownWithCaret,
  run,
  stateOf,
  typedState,
} from '../test-support/state-fixture';
import { applyTypedMarkRule } from './typed-mark-rules';

const space = (markdown: string) => {
  const next = run(
    spaceRules,
    markdown.startsWith('- ') || markdown.startsWith('```')
      ? stateOf(markdown)
      : typedState(markdown),
  );
  return next ? markdownWithCaret(next) : null;
};
const enter = (typed: string) => {
  const next = run(chainCommands(enterRules, listEnter), typedState(typed));
  return next ? next : null;
};

describe('block rules on Space', () => {
  test.each([
    ['#‸', '# ‸\n'],
    ['####‸Title', '#### ‸Title\n'],
    ['#######‸', null],
    ['>‸', '> ‸\n'],
    ['-‸', '- ‸\n'],
    ['*‸', '- ‸\n'],
    ['1.‸', '1. ‸\n'],
    ['3.‸', '3. ‸\n'],
    ['- a\n- -‸', '- a\n  - ‸\n'],
    ['- [x]‸done', '- [x] ‸done\n'],
    ['- [ ]‸', '- [ ] ‸\n'],
    ['x #‸', null],
  ])('%j gives %j', (input, output) => {
    expect(space(input)).toBe(output);
  });

  test('an ordered marker in a later item nests under the previous item', () => {
    const next = run(spaceRules, stateOf('- a\n- 2.‸'))!;
    expect(next.doc.toString()).toBe(
      'doc(list(listItem(paragraph("a"), list(listItem(paragraph)))))',
    );
    expect(next.doc.firstChild!.firstChild!.lastChild!.attrs).toMatchObject({
      kind: 'ordered',
      start: 2,
    });
  });

  test('the first item of a list gets a nested list inside itself', () => {
    const next = run(spaceRules, stateOf('- -‸'))!;
    expect(next.doc.toString()).toBe('doc(list(listItem(list(listItem(paragraph)))))');
  });

  test('nothing happens inside a code block', () => {
    expect(space('```\n#‸\n```')).toBeNull();
  });
});

describe('inline conversions on Space', () => {
  test.each([
    ['a $x^2$‸', 'a $x^2$‸\n', 'mathInline'],
    ['$$y$$‸', '$$y$$‸\n', 'mathInline'],
    ['\\(z\\)‸', '\\(z\\)‸\n', 'mathInline'],
    ['see ![pic](a.png "T")‸', 'see ![pic](a.png "T")‸\n', 'image'],
    ['see <img src="a.png">‸', 'see <img src="a.png">‸\n', 'rawInline'],
    ['see <img alt="a > b" src="a.png">‸', 'see <img alt="a > b" src="a.png">‸\n', 'rawInline'],
    [
      'x <img src="b.png"> <IMG SRC="a.png">‸',
      // Only the tag that ends at the caret converts; the earlier one stays text.
      'x \\<img src="b.png"> <IMG SRC="a.png">‸\n',
      'rawInline',
    ],
    ['[site](https://x.example)‸', '[site](https://x.example)‸\n', 'text'],
    ['<u>under</u>‸', '<u>under</u>‸\n', 'text'],
    ['go www.example.com‸', 'go [www.example.com](http://www.example.com)‸\n', 'text'],
  ])('%j converts', (input, output, lastType) => {
    const next = run(spaceRules, typedState(input))!;
    expect(next).not.toBeNull();
    expect(markdownWithCaret(next)).toBe(output);
    const para = next.doc.firstChild!;
    expect(para.child(para.childCount - 1).type.name).toBe(lastType);
  });

  test('a link keeps its text marked and the caret after it; a space follows mid-block', () => {
    const next = run(spaceRules, typedState('[t](u)‸rest'))!;
    expect(markdownWithCaret(next)).toBe('[t](u) ‸rest\n');
  });

  test('references and footnotes convert only with a definition in the document', () => {
    const ref = run(spaceRules, typedState('a [t][r]‸', '[r]: https://r.example "R"'))!;
    const chip = ref.doc.firstChild!.lastChild!;
    expect(chip.type.name).toBe('rawInline');
    expect(chip.attrs).toMatchObject({
      value: '[t][r]',
      preview: { kind: 'link', href: 'https://r.example', title: 'R', text: 't' },
    });
    expect(run(spaceRules, typedState('a [t][none]‸'))).toBeNull();
    const note = run(spaceRules, typedState('a [^n]‸', '[^m]: one\n\n[^n]: two'))!;
    expect(note.doc.firstChild!.lastChild!.attrs.preview).toEqual({
      kind: 'footnote',
      label: 'n',
      number: 2,
    });
  });

  test.each(['a$x$‸', '$ x$‸', 'price 5.‸', '[t]‸'])('%j stays text', (input) => {
    expect(space(input)).toBeNull();
  });
});

describe('Enter conversions', () => {
  test('a code fence with a language', () => {
    const next = enter('```js‸')!;
    expect(next.doc.firstChild!.type.name).toBe('codeBlock');
    expect(next.doc.firstChild!.attrs.lang).toBe('js');
  });

  test('three dashes make a rule followed by an empty paragraph with the caret', () => {
    const next = enter('---‸')!;
    expect(next.doc.toString()).toBe('doc(horizontalRule, paragraph)');
    expect(next.selection.$head.index(0)).toBe(1);
  });

  test('display math covers the whole run of paragraphs, not part of a longer one', () => {
    const next = enter('before\n\n$$\n\nx\n\n$$‸');
    const math = enter('$$\n\nx\n\n$$‸')!;
    expect(math.doc.toString()).toBe('doc(mathBlock, paragraph)');
    expect(math.doc.firstChild!.attrs).toMatchObject({ value: 'x', style: 'dollar' });
    expect(next).toBeNull();
    expect(enter('\n\n$$\n\nx\n\n$$‸')!.doc.child(1).type.name).toBe('mathBlock');
    const inline = enter('\\[y\\]‸')!;
    expect(inline.doc.firstChild!.attrs).toMatchObject({ value: 'y', style: 'bracket' });
  });

  test('a header row and a delimiter row make a table with its alignment', () => {
    const next = enter('| a | **b** |\n\n|---|:-:|‸')!;
    expect(markdownOf(next)).toMatch(/^\| a \| \*\*b\*\* \|\n\| - \| :-+: \|\n/);
    expect(next.doc.firstChild!.firstChild!.child(1).attrs.align).toBe('center');
    expect(next.doc.child(1).type.name).toBe('paragraph');
  });

  test('a header row alone is not a table', () => {
    expect(enter('| a | b |‸')).toBeNull();
    expect(enter('| a | b |\n\n|---|---|---|‸')).toBeNull();
  });

  test('an inline image at the caret becomes an image', () => {
    const next = enter('look ![a](b.png)‸')!;
    expect(next.doc.firstChild!.lastChild!.type.name).toBe('image');
  });
});

describe('typed mark rules', () => {
  test.each([
    ['**bold**‸', '**bold**‸\n'],
    ['x ~~gone~~‸', 'x ~~gone~~‸\n'],
    ['a `code`‸', 'a `code`‸\n'],
    ['say *it*‸', 'say *it*‸\n'],
    ['a __x__‸', 'a **x**‸\n'],
    ['_y_‸', '*y*‸\n'],
  ])('%j becomes marked', (input, output) => {
    const tr = applyTypedMarkRule(typedState(input));
    expect(tr).not.toBeNull();
    expect(markdownWithCaret(typedState(input).apply(tr!))).toBe(output);
  });

  test.each(['a*b‸', 'a__x__‸', '** x**‸', 'x**‸'])('%j stays as typed', (input) => {
    expect(applyTypedMarkRule(typedState(input))).toBeNull();
  });
});
