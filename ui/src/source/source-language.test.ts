import { highlightTree, tagHighlighter, tags as t } from '@lezer/highlight';
import { describe, expect, test } from 'vitest';
import { sourceMarkdown } from './source-language';

const parser = sourceMarkdown().language.parser;

// Names for the tags the source pane colours.
const named = tagHighlighter([
  { tag: t.meta, class: 'meta' },
  { tag: t.processingInstruction, class: 'mark' },
  { tag: t.special(t.string), class: 'math' },
  { tag: t.keyword, class: 'keyword' },
  { tag: t.atom, class: 'atom' },
  { tag: t.labelName, class: 'label' },
  { tag: t.strikethrough, class: 'struck' },
  { tag: t.heading2, class: 'heading' },
  { tag: t.strong, class: 'strong' },
  { tag: t.emphasis, class: 'emphasis' },
  { tag: t.link, class: 'link' },
  { tag: t.monospace, class: 'code' },
  { tag: t.escape, class: 'escape' },
  { tag: t.character, class: 'character' },
  { tag: t.list, class: 'list' },
  { tag: t.quote, class: 'quote' },
]);

/** The highlight classes over each character of the text. */
function classesAt(text: string): string[] {
  const classes: string[] = new Array(text.length).fill('');
  highlightTree(parser.parse(text), named, (from, to, cls) => {
    for (let i = from; i < to; i++) classes[i] = classes[i] ? `${classes[i]} ${cls}` : cls;
  });
  return classes;
}

/** The classes of the first occurrence of `piece` (after `after`, when given), as one set. */
function classesOf(text: string, piece: string, after = ''): Set<string> {
  const at = text.indexOf(piece, after ? text.indexOf(after) + after.length : 0);
  expect(at, `${piece} in ${text}`).toBeGreaterThanOrEqual(0);
  const all = classesAt(text).slice(at, at + piece.length);
  const sets = all.map((c) => new Set(c.split(' ').filter(Boolean)));
  // Only classes the whole piece has.
  return new Set([...sets[0]].filter((c) => sets.every((s) => s.has(c))));
}

describe('highlighting of the document dialect', () => {
  test.each([
    ['front matter', '---\ntitle: x\n---\n\ntext\n', 'title: x', '', 'meta'],
    ['front matter fence', '+++\na = 1\n+++\n', '+++', '', 'mark'],
    ['display math', '$$\nx^2\n$$\n', 'x^2', '', 'math'],
    ['one-line display math', '$$x^2$$\n', 'x^2', '', 'math'],
    ['one-line display math fence', '$$x^2$$\n', '$$', '', 'mark'],
    ['inline math', 'area $\\pi r^2$ here\n', '\\pi r^2', '', 'math'],
    ['container directive fence', ':::warning\nbody\n:::\n', ':::', '', 'mark'],
    ['container directive name', ':::warning\nbody\n:::\n', 'warning', '', 'keyword'],
    ['container directive end', ':::warning\nbody\n:::\n', ':::', 'body', 'mark'],
    ['leaf directive', '::video{src=a}\n', '::video', '', 'keyword'],
    ['text directive', 'see :abbr[HTML]{title=x}\n', ':abbr', '', 'keyword'],
    ['callout marker', '> [!NOTE] Title\n> body\n', '[!NOTE]', '', 'atom'],
    ['callout body is a quote', '> [!NOTE] Title\n> body\n', 'body', '', 'quote'],
    ['footnote reference', 'claim[^1].\n\n[^1]: source\n', '[^1]', '', 'label'],
    ['footnote definition label', 'claim[^1].\n\n[^1]: source\n', '[^1]', 'claim[^1]', 'label'],
    ['table delimiter row', '| a | b |\n|---|---|\n| 1 | 2 |\n', '---', '', 'mark'],
    ['single-tilde strikethrough', 'a ~gone~ b\n', 'gone', '', 'struck'],
    ['double-tilde strikethrough', 'a ~~gone~~ b\n', 'gone', '', 'struck'],
    ['heading', '## Title\n', 'Title', '', 'heading'],
    ['strong', 'a **b** c\n', 'b', '', 'strong'],
    ['emphasis', 'a *b* c\n', 'b', '', 'emphasis'],
    ['link', '[text](http://x.org)\n', 'text', '', 'link'],
    ['inline code', 'a `code` b\n', 'code', '', 'code'],
    ['escape', 'a \\* b\n', '\\*', '', 'escape'],
    ['character reference', 'a &amp; b\n', '&amp;', '', 'character'],
    ['task marker', '- [x] done\n', '[x]', '', 'atom'],
  ])('%s', (_name, text, piece, after, expected) => {
    expect([...classesOf(text, piece, after)]).toContain(expected);
  });

  test.each([
    ['dollar amounts without a closing sign', 'costs $5 and more\n', '$5', 'math'],
    ['a colon in a time', 'at 10:30 today\n', ':30', 'keyword'],
    ['a bracket later in a paragraph', 'see [!NOTE] here\n', '[!NOTE]', 'atom'],
    ['a rule further down', 'text\n\n---\n\nmore\n', 'more', 'meta'],
    ['a paragraph after front matter', '---\na: 1\n---\n\ntext\n', 'text', 'meta'],
  ])('no false match: %s', (_name, text, piece, unexpected) => {
    expect(classesOf(text, piece).has(unexpected)).toBe(false);
  });

  test('list markers are not muted', () => {
    expect([...classesOf('- item\n', '-')]).toEqual(['list']);
  });
});
