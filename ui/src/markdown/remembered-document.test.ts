// The document built with a baseline is handed to the editor opening the same text, and is kept
// no longer than that baseline: a closed long document must not stay in memory.
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { describe, expect, test } from 'vitest';
import { buildBaseline } from './baseline';
import { LAZY_MIN_CHARS } from './lazy-sections';
import { markdownToDocument } from './to-document';

const shortText = '# Title\n\nA paragraph with *emphasis*.\n\n- one\n- two\n';
const longText = (() => {
  const sections: string[] = [];
  for (let k = 0; sections.join('').length < LAZY_MIN_CHARS * 2; k++)
    sections.push(
      `## Section ${k}\n\nSome text of section ${k}, with a [link](https://x.test/${k}).\n\n`,
    );
  return sections.join('');
})();

const cases = [
  { what: 'a short text, parsed whole', text: shortText },
  { what: 'a long text, opened in parts', text: longText },
];

describe('the document remembered with a baseline', () => {
  test.each(cases)('is the one the editor gets for $what', ({ text }) => {
    const { baseline } = buildBaseline(text);
    const doc = markdownToDocument(text);
    const top: unknown[] = [];
    doc.forEach((node) => top.push(node));
    expect(top.slice(0, baseline.blocks.length)).toEqual(baseline.blocks);
    expect(top[0]).toBe(baseline.blocks[0]);
  });

  test.each(cases)('is let go with its baseline, for $what', async ({ text }) => {
    setFlagsFromString('--expose_gc');
    const collectGarbage = runInNewContext('gc') as () => void;
    // Opened and closed in a function of its own: nothing here holds the baseline afterwards.
    const open = () => {
      const { baseline } = buildBaseline(text);
      return { baseline: new WeakRef(baseline), doc: new WeakRef(markdownToDocument(text)) };
    };
    const opened = open();
    // A weak reference holds its target until the task that made it ends.
    await new Promise((resolve) => setImmediate(resolve));
    collectGarbage();
    expect(opened.baseline.deref()).toBeUndefined();
    expect(opened.doc.deref()).toBeUndefined();
  });
});
