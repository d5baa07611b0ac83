// The split layout's mirrored selection over a run of edits: each key press renews the lines of the
// blocks from those of the document before it, and they must be those the whole index gives.
import { describe, expect, test } from 'vitest';
import { Fragment, Slice, type Node as PMNode } from 'prosemirror-model';
import { markdownToDocument } from '../markdown';
import { markdownSchema } from '../markdown/schema';
import { createSplitSync, type RichPane, type SourcePane } from './split-sync';
import { richSelectionToLines } from './split-mappings';

const text =
  '# One\n\nfirst paragraph\n\n```\ncode\nmore\n```\n\n- a\n- b\n\n| x | y |\n|---|---|\n| 1 | 2 |\n\nlast\n';
const FM = 3;

function startOf(d: PMNode, k: number): number {
  let pos = 0;
  for (let i = 0; i < k; i++) pos += d.child(i).nodeSize;
  return pos;
}

function withBlocks(d: PMNode, from: number, to: number, blocks: PMNode[]): PMNode {
  const children: PMNode[] = [];
  d.forEach((child, _, k) => {
    if (k === from) children.push(...blocks);
    if (k < from || k >= to) children.push(child);
  });
  return markdownSchema.node('doc', null, children);
}

const paragraph = (t: string) => markdownSchema.node('paragraph', null, [markdownSchema.text(t)]);
const typed = (k: number, at: number, t: string) => (d: PMNode) =>
  d.replace(
    startOf(d, k) + at,
    startOf(d, k) + at,
    new Slice(Fragment.from(markdownSchema.text(t)), 0, 0),
  );

describe('the mirrored selection of the split layout', () => {
  test('marks the lines the whole index gives, after each edit', () => {
    let doc = markdownToDocument(text);
    let selection = { from: 0, to: 0 };
    const marked: [number, number][] = [];
    const rich = {
      getDocument: () => doc,
      selectionBlocks: () => selection,
    } as unknown as RichPane;
    const source = {
      setMirrorLines: (from: number, to: number) => marked.push([from, to]),
      scrollElement: () => null,
    } as unknown as SourcePane;
    const sync = createSplitSync({
      rich: () => rich,
      source: () => source,
      richScroller: () => null,
      styleSource: () => text,
      frontmatterLines: () => FM,
    });
    const edits: [string, (d: PMNode) => PMNode][] = [
      ['a letter typed in a paragraph', typed(1, 3, 'x')],
      ['a line typed into the code block', typed(2, 3, 'new line\n')],
      ['a paragraph of two lines put in', (d) => withBlocks(d, 1, 1, [paragraph('one\ntwo')])],
      ['a block taken out', (d) => withBlocks(d, 0, 1, [])],
      ['every block replaced', () => markdownToDocument('just\n\n```\na\nb\nc\n```\n\nend\n')],
    ];
    const check = (what: string) => {
      for (let from = 0; from < doc.childCount; from++) {
        for (const to of [from, doc.childCount - 1]) {
          selection = { from, to };
          marked.length = 0;
          sync.mirrorRichSelection();
          const whole = richSelectionToLines(sync.entries(), selection, FM)!;
          expect(marked, `${what}: blocks ${from}-${to}`).toEqual([
            [whole.startLine, whole.endLine],
          ]);
        }
      }
    };
    check('as opened');
    for (const [what, edit] of edits) {
      doc = edit(doc);
      check(what);
    }
    sync.dispose();
  });
});
