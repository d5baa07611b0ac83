// The caret and document facts the status bar and the outline show.
import { expect, test, describe } from 'vitest';
import { detectMarkdownStyle, markdownToDocument, NormalizedLineIndex } from '../markdown';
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
