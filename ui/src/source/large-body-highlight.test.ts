import { tags as t, type Tag } from '@lezer/highlight';
import { describe, expect, test } from 'vitest';
import { linePieces } from './large-body-highlight';
import { sourceHighlightStyle } from './source-language';

const named: [Tag, string][] = [
  [t.heading1, 'heading1'],
  [t.heading3, 'heading3'],
  // Markup and quotes share the muted colour.
  [t.processingInstruction, 'muted'],
  [t.list, 'list'],
  [t.strong, 'strong'],
  [t.emphasis, 'emphasis'],
  [t.monospace, 'code'],
  [t.link, 'link'],
  [t.special(t.string), 'math'],
];
const nameOf = (cls: string) =>
  named.find(([tag]) => sourceHighlightStyle.style([tag]) === cls)?.[1] ?? cls;

/** The line's pieces as [covered text, name], offset by a line start of 100. */
function pieces(text: string): [string, string][] {
  return linePieces(text, 100).map((p) => [
    text.slice(p.from - 100, p.to - 100),
    nameOf(String(p.deco.spec.class)),
  ]);
}

describe('line highlighting of large bodies', () => {
  test.each([
    ['heading', '# Title *x*', [['# Title *x*', 'heading1']]],
    ['third-level heading', '### T', [['### T', 'heading3']]],
    ['fence', '```js', [['```js', 'muted']]],
    ['math fence', '$$', [['$$', 'muted']]],
    ['directive fence', ':::note', [[':::note', 'muted']]],
    ['bullet', '- item', [['-', 'list']]],
    [
      'ordered item with code',
      '12. run `make`',
      [
        ['12.', 'list'],
        ['`make`', 'code'],
      ],
    ],
    [
      'quote with strong',
      '> a **b**',
      [
        ['> a **b**', 'muted'],
        ['**b**', 'strong'],
      ],
    ],
    [
      'inline spans in order, code first',
      'x *em* and `a*b*` [l](u) $m$',
      [
        ['*em*', 'emphasis'],
        ['`a*b*`', 'code'],
        ['[l](u)', 'link'],
        ['$m$', 'math'],
      ],
    ],
    ['snake_case is not emphasis', 'call my_var_name now', []],
    ['plain text', 'nothing here', []],
  ] as const)('%s', (_name, text, expected) => {
    expect(pieces(text)).toEqual(expected);
  });

  test('pieces come sorted by position', () => {
    const all = linePieces('> - **a** *b* `c`', 0);
    expect(all.map((p) => p.from)).toEqual([...all.map((p) => p.from)].sort((a, b) => a - b));
  });
});
