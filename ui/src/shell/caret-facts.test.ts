// The caret and document facts the status bar and the outline show.
import { expect, test, describe } from 'vitest';
import {
  caretToSourcePosition,
  detectMarkdownStyle,
  markdownToDocument,
  NormalizedLineIndex,
} from '../markdown';
import { Fragment, Slice, type Node as PMNode } from 'prosemirror-model';
import { markdownSchema } from '../markdown/schema';
import { computeCaretFacts, createCaretFactsScheduler } from './caret-facts';

const style = detectMarkdownStyle('');
const body =
  '# Title\n\n> quoted\n> more\n\n```js\nconst a = 1;\nlet b;\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\n- one\n- [x] two 中文\n';
const doc = markdownToDocument(body);
const index = new NormalizedLineIndex(style);

describe('caret facts', () => {
  test('report the caret, the line count and the outline', () => {
    const input = {
      doc,
      anchor: { blockIndex: 0, lineInBlock: 0, colInBlock: 1, lineText: 'T' },
      index,
      frontmatterLines: 0,
      body,
    };
    expect(computeCaretFacts({ ...input, modified: true })).toEqual({
      caret: { line: 1, column: 4 },
      totalLines: 17,
      outline: [{ level: 1, text: 'Title', blockIndex: 0 }],
      caretBlockIndex: 0,
    });
    expect(computeCaretFacts({ ...input, modified: false, anchor: null })).toMatchObject({
      caret: null,
      totalLines: 18,
      caretBlockIndex: null,
    });
  });

  test('are computed once per frame, and retried while there is no document', () => {
    const frames: (() => void)[] = [];
    const published: unknown[] = [];
    let ready = false;
    const scheduler = createCaretFactsScheduler(
      () =>
        ready ? { doc, anchor: null, index, frontmatterLines: 0, modified: true, body } : null,
      (facts) => published.push(facts),
      (cb) => frames.push(cb),
    );
    scheduler.request();
    scheduler.request();
    expect(frames).toHaveLength(1);
    frames.shift()!();
    expect(published).toHaveLength(0);
    for (let i = 0; i < 25 && frames.length; i++) frames.shift()!();
    expect(frames).toHaveLength(0);
    ready = true;
    scheduler.request();
    frames.shift()!();
    expect(published).toHaveLength(1);
  });
});

describe('the outline of a long document', () => {
  test('lists the headings standing in runs, counted as in the whole document', async () => {
    const markdown = await import('../markdown');
    const { generateBody } = await import('../../../bench/markdown/generate');
    const { documentOutline, wholeDocumentIndex } = await import('./caret-facts');
    const text = generateBody(900_000, { footnoteDefinitions: false });
    markdown.buildBaseline(text);
    const blocks: PMNode[] = [];
    // Everything parsed, as the editor does in the background: placeholders in place, runs inside.
    markdownToDocument(text).forEach((node) => {
      markdown.parseInsideRun(node, Number.POSITIVE_INFINITY);
      blocks.push(
        ...((markdown.isPendingSection(node) && markdown.expandPlaceholder(node)) || [node]),
      );
    });
    const opened = markdownSchema.node('doc', null, blocks);
    const first = blocks.findIndex(markdown.isRun);
    expect(blocks.filter(markdown.isRun).length).toBeGreaterThan(1);
    const whole = markdown.baselineFromTree(markdown.parseMarkdownTree(text), text).doc;
    expect(documentOutline(opened)).toEqual(documentOutline(whole));
    // A block after a run is counted with every block the run stands for.
    expect(wholeDocumentIndex(opened, first + 1)).toBe(
      first + markdown.runParts(blocks[first])!.length,
    );
  });
});

describe('caret facts over a run of edits', () => {
  // Each edit's facts come from the facts of the document before it: they must be those a
  // computation over the whole document gives.
  const text =
    '# One\n\nfirst paragraph\n\n## Two\n\nsecond paragraph\n\n```\ncode\nmore\n```\n\n### Three\n\nlast\n';
  const paragraph = (t: string) => markdownSchema.node('paragraph', null, [markdownSchema.text(t)]);
  const heading = (level: number, t: string) =>
    markdownSchema.node('heading', { level }, [markdownSchema.text(t)]);
  const startOf = (d: PMNode, k: number) => {
    let pos = 0;
    for (let i = 0; i < k; i++) pos += d.child(i).nodeSize;
    return pos;
  };
  const edits: [string, (d: PMNode) => PMNode][] = [
    [
      'a letter typed in a paragraph',
      (d) =>
        d.replace(
          startOf(d, 1) + 3,
          startOf(d, 1) + 3,
          new Slice(Fragment.from(markdownSchema.text('x')), 0, 0),
        ),
    ],
    [
      'a paragraph put in before a heading',
      (d) => withBlocks(d, 2, 2, [paragraph('new one\nwith two lines')]),
    ],
    ['a heading put in', (d) => withBlocks(d, 1, 1, [heading(2, 'Inserted')])],
    ['a heading taken out', (d) => withBlocks(d, 0, 1, [])],
    ['a heading changed to a paragraph', (d) => withBlocks(d, 2, 3, [paragraph('Two, no longer')])],
    ['every block replaced', () => markdownToDocument('just\n\n# a new document\n')],
  ];
  function withBlocks(d: PMNode, from: number, to: number, blocks: PMNode[]): PMNode {
    const children: PMNode[] = [];
    d.forEach((child, _, k) => {
      if (k === from) children.push(...blocks);
      if (k < from || k >= to) children.push(child);
    });
    if (from >= d.childCount) children.push(...blocks);
    return markdownSchema.node('doc', null, children);
  }

  test('are those of the whole document after each edit', async () => {
    const { documentOutline } = await import('./caret-facts');
    let current = markdownToDocument(text);
    const facts = (d: PMNode, blockIndex: number) =>
      computeCaretFacts({
        doc: d,
        anchor: {
          blockIndex,
          lineInBlock: 0,
          colInBlock: 2,
          lineText: d.child(blockIndex).textContent,
        },
        index,
        frontmatterLines: 2,
        modified: true,
        body: text,
      });
    let before = facts(current, 1);
    for (const [what, edit] of edits) {
      const next = edit(current);
      const got = facts(next, next.childCount - 1);
      const last = next.childCount - 1;
      expect(got, what).toEqual({
        caret: caretToSourcePosition(
          {
            blockIndex: last,
            lineInBlock: 0,
            colInBlock: 2,
            lineText: next.child(last).textContent,
          },
          index.blockIndex(next, 2),
        ),
        totalLines: index.totalLines(next, 2),
        outline: documentOutline(next),
        caretBlockIndex: last,
      });
      // An edit that leaves the headings as they were gives the same outline, not an equal one.
      if (what === 'a letter typed in a paragraph') expect(got.outline, what).toBe(before.outline);
      before = got;
      current = next;
    }
  });
});
