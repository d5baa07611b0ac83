// Opening a long text with placeholders gives, once they are parsed, exactly what the whole-text path gives:
// the document, the baseline and every byte a save writes, with or without placeholders left.
import { describe, expect, test } from 'vitest';
import type { Node as PMNode } from 'prosemirror-model';
import { baselineFromTree, buildBaseline, serializeIncremental } from './baseline';
import { parseMarkdownTree } from './parse';
import { markdownToDocument } from './to-document';
import { markdownSchema } from './schema';
import { sectionPlan } from './sections.js';
import {
  expandAllSections,
  expandSection,
  isPendingSection,
  lazyBaseline,
  LAZY_MIN_CHARS,
  UNIT_PARSE_LIMIT_CHARS,
} from './lazy-sections';
import { commonmarkExamples } from './conformance-support';
import { generateBody } from '../../../bench/markdown/generate';
import type { Baseline } from './types';

const STYLE = { bullet: '-', emphasis: '*', strong: '*' } as const;

function whole(body: string) {
  return baselineFromTree(parseMarkdownTree(body), body);
}

function lazy(body: string) {
  const opened = lazyBaseline(body);
  expect(opened, 'the text is opened with placeholders').not.toBeNull();
  return opened!;
}

function pendingCount(doc: PMNode): number {
  let n = 0;
  doc.forEach((node) => (n += isPendingSection(node) ? 1 : 0));
  return n;
}

/** The document with the text of its `index`-th paragraph (counted from `from`) replaced. */
function editParagraph(doc: PMNode, from: number): { doc: PMNode; index: number } {
  for (let k = from; k < doc.childCount; k++) {
    const node = doc.child(k);
    if (node.type.name !== 'paragraph') continue;
    const edited = node.type.create(node.attrs, markdownSchema.text('An edited paragraph.'));
    const children: PMNode[] = [];
    doc.forEach((child, _, i) => children.push(i === k ? edited : child));
    return { doc: markdownSchema.node('doc', null, children), index: k };
  }
  throw new Error('no paragraph to edit');
}

function sameBaseline(a: Baseline, b: Baseline): void {
  expect(a.spans).toEqual(b.spans);
  expect(a.blocks.length).toBe(b.blocks.length);
  a.blocks.forEach((block, k) => expect(block.eq(b.blocks[k]), `block ${k}`).toBe(true));
}

/** Everything the two paths give for `body` is the same, before and after the placeholders are parsed. */
function equivalent(body: string): void {
  const reference = whole(body);
  const opened = lazy(body);
  expect(pendingCount(opened.doc)).toBeGreaterThan(0);

  // A paragraph near the top edited while the rest is still source: the same bytes as the whole path.
  const early = editParagraph(opened.doc, 0);
  const earlyReference = editParagraph(reference.doc, 0);
  expect(early.index).toBe(earlyReference.index);
  expect(serializeIncremental(early.doc, opened.baseline, STYLE)).toBe(
    serializeIncremental(earlyReference.doc, reference.baseline, STYLE),
  );

  const expanded = expandAllSections(opened.doc);
  expect(pendingCount(expanded)).toBe(0);
  expect(expanded.eq(reference.doc)).toBe(true);
  sameBaseline(opened.baseline, reference.baseline);

  const middle = Math.floor(expanded.childCount / 2);
  const late = editParagraph(expanded, middle);
  const lateReference = editParagraph(reference.doc, middle);
  expect(serializeIncremental(late.doc, opened.baseline, STYLE)).toBe(
    serializeIncremental(lateReference.doc, reference.baseline, STYLE),
  );
}

function longEnough(parts: string[]): string {
  let body = '';
  for (let round = 0; body.length < LAZY_MIN_CHARS * 1.5; round++)
    body += parts.map((p, k) => `${p}\n\n# Part ${round}.${k}\n\n`).join('');
  return body;
}

const DETAILS = '<details>\n<summary>More</summary>\n\n# Inside the group\n\nText.\n\n</details>';
const NESTED = '- a\n  - b\n    1. c\n\n       more c\n  - d\n- e';
const HTML = '<div class="x">\n\n*inside*\n\n</div>';

describe('long texts opened with placeholders', () => {
  test('the CommonMark examples joined into one long text', () => {
    const examples = commonmarkExamples().filter(
      (e) => !e.markdown.includes(']:') && sectionPlan(`${e.markdown}\n`).closedAtEnd,
    );
    const body = longEnough(examples.map((e) => e.markdown));
    equivalent(body);
  });

  test.each([
    ['generated notes', () => generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false })],
    [
      'with CRLF line breaks',
      () => generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false }).replace(/\n/g, '\r\n'),
    ],
    [
      'with details groups, nested lists and HTML',
      () => longEnough([DETAILS, NESTED, HTML, '$$\nx^2\n$$', '| a | b |\n| - | - |\n| 1 | 2 |']),
    ],
    [
      'with a details group left open',
      () =>
        `${generateBody(80_000, { footnoteDefinitions: false })}\n\n<details>\n\n${longEnough(['text'])}`,
    ],
  ])('%s', (_, make) => equivalent(make()));

  test.each([
    ['link definitions', (b: string) => `${b}\n[a]: https://example.org\n`],
    ['footnote definitions', (b: string) => generateBody(b.length, { footnoteDefinitions: true })],
    ['a short text', (b: string) => b.slice(0, LAZY_MIN_CHARS / 2)],
    ['a fence left open at the end', (b: string) => `${b}\n\n\`\`\`\ncode`],
    ['a byte-order mark', (b: string) => `\uFEFF${b}`],
  ])('a text with %s is parsed whole', (_, make) => {
    const body = make(generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false }));
    expect(lazyBaseline(body)).toBeNull();
    const built = buildBaseline(body);
    sameBaseline(built.baseline, whole(body).baseline);
  });

  test('the shell path (baseline, then the editor document) gets the placeholders, saved as read', () => {
    const body = generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false });
    const { baseline } = buildBaseline(body);
    const doc = markdownToDocument(body);
    expect(pendingCount(doc)).toBeGreaterThan(0);
    const edited = editParagraph(doc, 0).doc;
    const reference = whole(body);
    expect(serializeIncremental(edited, baseline, STYLE)).toBe(
      serializeIncremental(editParagraph(reference.doc, 0).doc, reference.baseline, STYLE),
    );
  });

  test('a document from another baseline of the same text still copies every unchanged block', () => {
    // After a save the editor keeps its blocks while the baseline is built anew from the saved text.
    const body = generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false });
    const first = lazy(body);
    const doc = expandAllSections(first.doc);
    const second = lazy(body);
    const middle = Math.floor(doc.childCount / 2);
    const reference = whole(body);
    expect(serializeIncremental(editParagraph(doc, middle).doc, second.baseline, STYLE)).toBe(
      serializeIncremental(editParagraph(reference.doc, middle).doc, reference.baseline, STYLE),
    );
  });

  test('an edited placeholder is written as its text and is never parsed', () => {
    const body = generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false });
    const opened = lazy(body);
    let index = -1;
    opened.doc.forEach((node, _, k) => {
      if (index < 0 && isPendingSection(node)) index = k;
    });
    const held = opened.doc.child(index);
    const text = held.textContent.replace('Section', 'Chapter');
    const edited = markdownSchema.node('sourceSection', null, [markdownSchema.text(text)]);
    const children: PMNode[] = [];
    opened.doc.forEach((child, _, k) => children.push(k === index ? edited : child));
    const saved = serializeIncremental(
      markdownSchema.node('doc', null, children),
      opened.baseline,
      STYLE,
    );
    expect(saved).toContain(text);
    expect(saved.replace(text, () => held.textContent)).toBe(body);
    expect(isPendingSection(edited)).toBe(false);
  });

  test('a unit too long to parse on the page stays source text and the rest still parses', () => {
    const huge = 'word '.repeat(UNIT_PARSE_LIMIT_CHARS / 5 + 10);
    const body = `${generateBody(60_000, { footnoteDefinitions: false })}\n\n# Huge\n\n${huge}\n\n# After\n\nTail *text*.\n`;
    const opened = lazy(body);
    const expanded = expandAllSections(opened.doc);
    const kinds: string[] = [];
    expanded.forEach((node) => kinds.push(node.type.name));
    expect(kinds.filter((k) => k === 'sourceSection')).toHaveLength(1);
    expect(kinds.slice(-2)).toEqual(['heading', 'paragraph']);
    const held = expanded.child(kinds.indexOf('sourceSection'));
    expect(held.textContent.startsWith('# Huge')).toBe(true);
    expect(expandSection(held)).toBeNull();
    const { doc } = editParagraph(expanded, expanded.childCount - 1);
    const saved = serializeIncremental(doc, opened.baseline, STYLE);
    expect(saved).toBe(body.replace('Tail *text*.', 'An edited paragraph.'));
  });
});
