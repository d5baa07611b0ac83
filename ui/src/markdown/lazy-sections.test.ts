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
  EAGER_CHARS,
  expandAllSections,
  expandSection,
  isPendingSection,
  lazyBaseline,
  lazyUnits,
  LAZY_MIN_CHARS,
  prepareLongText,
  UNIT_PARSE_LIMIT_CHARS,
} from './lazy-sections';
import { commonmarkExamples } from './conformance-support';
import { LAZY_GENERATED, longEnough } from './lazy-corpus.test-support';
import { definitionPlan, definitionsMayOverlap } from './lazy-definitions';
import { isRun } from './section-runs';
import { generateBody } from '../../../bench/markdown/generate';
import type { Baseline } from './types';

// A text whose definitions a setext heading may take in.
const overlaps = (text: string) =>
  definitionsMayOverlap(definitionPlan(text, [{ from: 0, to: text.length, line: 1 }]));

const STYLE = { bullet: '-', emphasis: '*', strong: '*' } as const;

function whole(body: string) {
  return baselineFromTree(parseMarkdownTree(body), body);
}

function lazy(body: string) {
  expect(lazyUnits(body)?.length ?? 0, 'the text is cut into units').toBeGreaterThan(1);
  const opened = lazyBaseline(body);
  expect(opened, 'the text is opened with placeholders').not.toBeNull();
  return opened!;
}

function pendingCount(doc: PMNode): number {
  let n = 0;
  doc.forEach((node) => (n += isPendingSection(node) ? 1 : 0));
  return n;
}

/** The document with the text of its first paragraph from block `from` on (that `which` accepts)
 *  replaced by `text`. */
function editParagraph(
  doc: PMNode,
  from: number,
  text = 'An edited paragraph.',
  which: (node: PMNode) => boolean = () => true,
): { doc: PMNode; index: number } {
  for (let k = from; k < doc.childCount; k++) {
    const node = doc.child(k);
    if (node.type.name !== 'paragraph' || !which(node)) continue;
    const edited = node.type.create(node.attrs, markdownSchema.text(text));
    const children: PMNode[] = [];
    doc.forEach((child, _, i) => children.push(i === k ? edited : child));
    return { doc: markdownSchema.node('doc', null, children), index: k };
  }
  throw new Error('no paragraph to edit');
}

function sameBaseline(a: Baseline, b: Baseline): void {
  expect(a.hasReferences).toBe(b.hasReferences);
  expect(a.spans).toEqual(b.spans);
  expect(a.blocks.length).toBe(b.blocks.length);
  a.blocks.forEach((block, k) => expect(block.eq(b.blocks[k]), `block ${k}`).toBe(true));
}

// A paragraph that holds a reference (a raw inline with a link or footnote preview).
const withReference = (node: PMNode) => {
  let found = false;
  node.descendants((child) => {
    if (child.type.name === 'rawInline' && child.attrs.preview) found = true;
  });
  return found;
};

function hasParagraph(
  doc: PMNode,
  from: number,
  which: (node: PMNode) => boolean,
  until = doc.childCount,
): boolean {
  return doc.content.content
    .slice(from, until)
    .some((n) => n.type.name === 'paragraph' && which(n));
}

/** The bytes a save writes after `edit`, on the lazily opened document and on the whole path's. */
function sameSave(
  lazyDoc: PMNode,
  lazyBase: Baseline,
  reference: { doc: PMNode; baseline: Baseline },
  edit: (doc: PMNode) => { doc: PMNode; index: number },
): void {
  const a = edit(lazyDoc);
  const b = edit(reference.doc);
  expect(a.index).toBe(b.index);
  expect(serializeIncremental(a.doc, lazyBase, STYLE)).toBe(
    serializeIncremental(b.doc, reference.baseline, STYLE),
  );
}

// Edits near the top while the rest is still source, and in the middle once all is parsed: plain text,
// a paragraph that gains references and wiki links (whose escapes depend on the text's definitions), and
// a paragraph that loses its reference.
const EDITS: ((doc: PMNode, from: number) => { doc: PMNode; index: number })[] = [
  (doc, from) => editParagraph(doc, from),
  (doc, from) =>
    editParagraph(
      doc,
      from,
      'Now [Alpha], [^long], [[alpha]], [[Nothing]], [[delta]], [[epsilon]] and [[ALPHA]] too.',
    ),
  (doc, from) => editParagraph(doc, from, 'No reference left.', withReference),
];

/** Everything the two paths give for `body` is the same, before and after the placeholders are parsed. */
function equivalent(body: string): void {
  const reference = whole(body);
  const opened = lazy(body);
  expect(pendingCount(opened.doc)).toBeGreaterThan(0);

  // A paragraph near the top edited while the rest is still source: the same bytes as the whole path.
  let held = 0;
  while (!isPendingSection(opened.doc.child(held))) held++;
  expect(
    hasParagraph(opened.doc, 0, () => true, held),
    'a paragraph is parsed at once',
  ).toBe(true);
  for (const edit of EDITS) {
    if (edit === EDITS[2] && !hasParagraph(opened.doc, 0, withReference, held)) continue;
    sameSave(opened.doc, opened.baseline, reference, (doc) => edit(doc, 0));
  }

  const expanded = expandAllSections(opened.doc);
  expect(pendingCount(expanded)).toBe(0);
  expect(expanded.eq(reference.doc)).toBe(true);
  sameBaseline(opened.baseline, reference.baseline);

  const middle = Math.floor(expanded.childCount / 2);
  for (const edit of EDITS) {
    if (edit === EDITS[2] && !hasParagraph(reference.doc, middle, withReference)) continue;
    sameSave(expanded, opened.baseline, reference, (doc) => edit(doc, middle));
  }
}

/** Placeholders parsed from the end backwards, each asked with a tiny reading limit (as the page's idle
 *  time does) until it gives its blocks: the same document and baseline as the whole path. */
function equivalentFromTheEnd(body: string): void {
  const reference = whole(body);
  const opened = lazy(body);
  let doc = opened.doc;
  for (let round = 0; pendingCount(doc) > 0; round++) {
    expect(round, 'every placeholder is parsed in the end').toBeLessThan(10_000);
    const children: PMNode[] = [];
    doc.forEach((node) => children.push(node));
    const last = children.map(isPendingSection).lastIndexOf(true);
    const blocks = expandSection(children[last], 1);
    if (blocks) children.splice(last, 1, ...blocks);
    else expect(isPendingSection(children[last]), 'a waiting placeholder stays pending').toBe(true);
    doc = markdownSchema.node('doc', null, children);
  }
  expect(doc.eq(reference.doc)).toBe(true);
  sameBaseline(opened.baseline, reference.baseline);
}

// Link and footnote definitions in every form that matters: references before and after their
// definitions, labels that differ in case and spacing, duplicates (the first wins), a footnote of several
// paragraphs, definitions in a quote and in a details group (they resolve references, but only top-level
// ones give destinations and numbers), and `[x]:` lines that are no definitions (in code, continuing a
// paragraph).
const REFERENCES =
  'See [Alpha], [the beta][Beta], [Gamma][] and ![Logo]; a note[^long], [^Note] and [^dup]; [zeta], [multi line], [quoted label], [inside], [delta], [epsilon], [bad], [titled], [first] and [[alpha]]; notes [^a\\*b], [^nested] and [^nothing].';
const DEFINITIONS = [
  '[alpha]: https://example.org/alpha "Alpha"\n[Beta]: <https://example.org/beta>\n[gamma]: /gamma\n[logo]: /logo.png \'Logo\'',
  '[ALPHA]: https://example.org/second\n\n[ gamma ]: /second-gamma',
  '[^long]: The first paragraph of a note.\n\n    Its second paragraph, with [Alpha] in it.\n\n    - and a list',
  '[^note]: A footnote whose label differs in case.\n\n[^dup]: The first one.\n\n[^dup]: The second one.',
  '> [zeta]: /quoted\n> and a quote',
  '[multi\nline]: /multi',
];
// Once in a text: definitions that are not at the top level (in a details group, a list), labels whose
// definitions the text alone does not tell (over quoted lines, with an escape), and lines that look like
// definitions and are none (in code, continuing a paragraph, without a destination).
const ONCE = [
  '<details>\n<summary>More</summary>\n\n[inside]: /inside\n\n</details>',
  '- [^nested]: A footnote in a list.',
  '> [quoted\n> label]: /quoted-label',
  '[^a\\*b]: A footnote with an escape in its label.',
  '```\n[delta]: /in-code\n```',
  'A paragraph\n[epsilon]: /continues-it',
  '[bad]:\n\nThe line above is no definition.',
  '[titled]: /titled\n"A title on the next line"',
];

/** A long text with references near its top, definitions only at its end. */
function definitionsAtTheEnd(): string {
  const notes = generateBody(LAZY_MIN_CHARS * 1.5, { footnoteDefinitions: false });
  const cut = notes.indexOf('\n## ', EAGER_CHARS * 2);
  const end = [...DEFINITIONS, ...ONCE].join('\n\n');
  return `${REFERENCES}\n\n${notes.slice(0, cut)}\n\n${REFERENCES}\n\n${notes.slice(cut)}\n${end}\n`;
}

/** Generated notes whose links are references, defined in a list at the end in the usual forms. */
function linkListAtTheEnd(): string {
  const forms = [
    (i: number) => `[ref${i}]: https://example.org/${i} "T${i}"`,
    (i: number) => `[Ref${i}]: <https://example.org/${i}> 'T ${i}'`,
    (i: number) => `[REF  ${i}]: /x${i} (T${i})`,
    (i: number) => `[ref${i}]: /plain${i}`,
  ];
  let n = 0;
  const notes = generateBody(LAZY_MIN_CHARS * 1.5, { footnoteDefinitions: true }).replace(
    /\[link\]\(https:\/\/example\.org\/(\d+) "T\d+"\)/g,
    (_, i: string) => {
      n = Math.max(n, Number(i));
      return Number(i) % 4 === 2 ? `[link][REF ${i}]` : `[link ${i}][ref${i}]`;
    },
  );
  const list: string[] = [];
  for (let i = 1; i <= n; i++) list.push(forms[i % 4](i));
  // Listed twice: the first wins.
  list.push('[ref1]: /second');
  return `${notes}\n${list.join('\n')}\n`;
}

/** A long text with the definitions and references spread over it, repeated. */
function definitionsEverywhere(): string {
  const parts = [REFERENCES, ...DEFINITIONS, generateBody(2_000, { footnoteDefinitions: true })];
  return `${longEnough(parts)}\n\n${ONCE.join('\n\n# Then\n\n')}\n`;
}

describe('long texts opened with placeholders', () => {
  test('the CommonMark examples joined into one long text, their definitions applying to all', () => {
    // Those that leave a block open would swallow the rest; one reads a definition out of a setext
    // heading's lines, which leaves a text without a block map (it is parsed whole, below).
    const examples = commonmarkExamples().filter(
      (e) => sectionPlan(`${e.markdown}\n`).closedAtEnd && !overlaps(e.markdown),
    );
    expect(examples.length).toBeGreaterThan(600);
    const body = longEnough(examples.map((e) => e.markdown));
    expect(body).toContain(']: /url');
    equivalent(body);
  }, 180_000);

  test.each([
    ...LAZY_GENERATED,
    [
      'with footnotes defined in every section',
      () => generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: true }),
    ],
    ['with definitions only at the end', definitionsAtTheEnd],
    ['with a list of link definitions at the end', linkListAtTheEnd],
    [
      'with definitions at the top and a list naming them at the very end',
      () =>
        `${DEFINITIONS.join('\n\n')}\n\n${generateBody(LAZY_MIN_CHARS * 1.5, { footnoteDefinitions: false })}\n# Last\n\n- an item naming [Alpha]\n- and [^long]`,
    ],
    ['with definitions everywhere', definitionsEverywhere],
    ['behind a byte-order mark', () => `\uFEFF${definitionsAtTheEnd()}`],
    [
      'behind a byte-order mark, a definition on the first line',
      () => `\uFEFF[first]: /first\n\n${definitionsEverywhere()}`,
    ],
    [
      'behind a byte-order mark, a fence on the first line',
      () => `\uFEFF\`\`\`\n[alpha]: /code\n\n# not a heading\n\`\`\`\n\n${definitionsEverywhere()}`,
    ],
    ['with definitions and CRLF line breaks', () => definitionsEverywhere().replace(/\n/g, '\r\n')],
  ])('%s', (_, make) => equivalent(make()));

  test.each([
    ['generated notes', () => generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false })],
    ['definitions everywhere', definitionsEverywhere],
  ])('with %s, cut ahead, opens as when cut with its baseline, and only that text', (_, make) => {
    const body = make();
    const other = `${body}\n\n# One more\n\nNaming [Alpha] and [^long].\n`;
    const fresh = lazy(body);
    const otherFresh = lazy(other);
    prepareLongText(body);
    const ahead = lazy(body);
    expect(ahead.doc.eq(fresh.doc)).toBe(true);
    sameBaseline(ahead.baseline, fresh.baseline);
    expect(expandAllSections(ahead.doc).eq(expandAllSections(fresh.doc))).toBe(true);
    // What was cut ahead is used once, and never for another text.
    expect(lazy(body).doc.eq(fresh.doc)).toBe(true);
    prepareLongText(body);
    const opened = lazy(other);
    expect(opened.doc.eq(otherFresh.doc)).toBe(true);
    expect(expandAllSections(opened.doc).eq(expandAllSections(otherFresh.doc))).toBe(true);
  });

  test.each([
    [
      'footnotes defined in every section',
      () => generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: true }),
    ],
    ['definitions only at the end', definitionsAtTheEnd],
    ['a list of link definitions at the end', linkListAtTheEnd],
    ['definitions everywhere', definitionsEverywhere],
  ])('with %s, placeholders parsed from the end back, a little at a time', (_, make) =>
    equivalentFromTheEnd(make()),
  );

  test.each([
    ['a short text', (b: string) => b.slice(0, LAZY_MIN_CHARS / 2)],
    ['a fence left open at the end', (b: string) => `${b}\n\n\`\`\`\ncode`],
    ['a definition read out of a setext heading', (b: string) => `${b}\n\n[foo]: /url\nbar\n===\n`],
  ])('a text with %s is parsed whole', (_, make) => {
    const body = make(generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false }));
    expect(lazyBaseline(body)).toBeNull();
    const built = buildBaseline(body);
    sameBaseline(built.baseline, whole(body).baseline);
  });

  test.each([
    ['generated notes', () => generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false })],
    ['definitions only at the end', definitionsAtTheEnd],
    ['definitions everywhere', definitionsEverywhere],
  ])(
    'the shell path (baseline, then the editor document, far parts folded) for %s saves as the whole path',
    (_, make) => {
      const body = make();
      const { baseline } = buildBaseline(body);
      const doc = markdownToDocument(body);
      expect(pendingCount(doc)).toBeGreaterThan(0);
      expect(doc.content.content.some(isRun), 'far parts are folded into runs').toBe(true);
      expect(baseline.hasReferences).toBe(whole(body).baseline.hasReferences);
      const reference = whole(body);
      for (const edit of EDITS.slice(0, 2)) sameSave(doc, baseline, reference, (d) => edit(d, 0));
    },
  );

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
