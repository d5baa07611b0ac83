// The caret and document facts the status bar and the outline show.
import { expect, test, describe } from 'vitest';
import { detectMarkdownStyle, markdownToDocument, NormalizedLineIndex } from '../markdown';
import type { Node as PMNode } from 'prosemirror-model';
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
