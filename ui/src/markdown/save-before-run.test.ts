// An edited block followed by a run of far blocks folded into their source is still written against
// its text as read: only what was edited changes.
import { describe, expect, test } from 'vitest';
import type { Node as PMNode } from 'prosemirror-model';
import { buildBaseline, serializeIncremental } from './baseline';
import { markdownToDocument } from './to-document';
import { markdownSchema } from './schema';
import { detectMarkdownStyle } from './style';
import { foldBlocks, isRun } from './section-runs';
import { LAZY_MIN_CHARS } from './lazy-sections';
import { generateBody } from '../../../bench/markdown/generate';

/** The document with `count` blocks after `index` folded into one run, as far blocks are. */
function foldAfter(doc: PMNode, index: number, count: number): PMNode {
  const folded: PMNode[] = [];
  for (let i = index + 1; i <= index + count; i++) folded.push(doc.child(i));
  const run = foldBlocks(folded);
  expect(run && isRun(run), 'the blocks fold into a run').toBe(true);
  const children: PMNode[] = [];
  doc.forEach((child, _, i) => {
    if (i <= index || i > index + count) children.push(child);
    else if (i === index + 1) children.push(run!);
  });
  return markdownSchema.node('doc', null, children);
}

/** The document with `typed` put before the first text of the paragraph at `index`. */
function typeAtStart(doc: PMNode, index: number, typed: string): PMNode {
  const node = doc.child(index);
  const first = node.firstChild!;
  const edited = node.type.create(node.attrs, [
    markdownSchema.text(typed + first.text!, first.marks),
    ...node.content.content.slice(1),
  ]);
  const children: PMNode[] = [];
  doc.forEach((child, _, i) => children.push(i === index ? edited : child));
  return markdownSchema.node('doc', null, children);
}

describe('saving a block edited next to a run of far blocks', () => {
  // Written in forms this document does not use elsewhere: a block written anew would change them.
  const ODD = 'Marks _written with underscores_ and __strong ones__, a hard break\\\nand more.';

  test.each([
    ['a paragraph', `${ODD}\n\n`],
    ['a paragraph the run follows without a blank line', `${ODD}\n`],
  ])('%s keeps the rest of its text as read', (_, start) => {
    const body = `${start}${generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false })}`;
    const { baseline } = buildBaseline(body);
    const doc = foldAfter(markdownToDocument(body), 0, 12);
    const out = serializeIncremental(
      typeAtStart(doc, 0, 'Typed. '),
      baseline,
      detectMarkdownStyle(body),
    );
    expect(out).toBe(`Typed. ${body}`);
  });
});
