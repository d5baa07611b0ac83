// Far parts of a long text folded into runs and unfolded again give exactly what the whole-text path
// gives: the document, the baseline and every byte a save writes.
import { describe, expect, test } from 'vitest';
import type { Node as PMNode } from 'prosemirror-model';
import { baselineFromTree, buildBaseline, serializeIncremental } from './baseline';
import { parseMarkdownTree } from './parse';
import { markdownToDocument } from './to-document';
import { markdownSchema } from './schema';
import { isPendingSection, LAZY_MIN_CHARS } from './lazy-sections';
import {
  expandPlaceholder,
  foldBlocks,
  isRun,
  parseInsideRun,
  pendingPlaceholders,
  unfoldEverything,
  unfoldRun,
  RUN_MAX_CHARS,
} from './section-runs';
import { generateBody } from '../../../bench/markdown/generate';

const STYLE = { bullet: '-', emphasis: '*', strong: '*' } as const;

function children(doc: PMNode): PMNode[] {
  const out: PMNode[] = [];
  doc.forEach((node) => out.push(node));
  return out;
}

/** The text and document as the documents layer opens them: the baseline first, then the editor's. */
function open(body: string) {
  const { baseline } = buildBaseline(body);
  return { baseline, doc: markdownToDocument(body) };
}

/** `doc` with its `index`-th child replaced by `nodes`. */
function replaced(doc: PMNode, index: number, count: number, nodes: PMNode[]): PMNode {
  const list = children(doc);
  list.splice(index, count, ...nodes);
  return markdownSchema.node('doc', null, list);
}

function editFirstParagraph(doc: PMNode, from = 0): PMNode {
  const list = children(doc);
  const k = list.findIndex((n, i) => i >= from && n.type.name === 'paragraph');
  list[k] = list[k].type.create(list[k].attrs, markdownSchema.text('An edited paragraph.'));
  return markdownSchema.node('doc', null, list);
}

describe.each([
  ['line feeds', (n: number) => generateBody(n, { footnoteDefinitions: false })],
  ['CRLF', (n: number) => generateBody(n, { footnoteDefinitions: false }).replace(/\n/g, '\r\n')],
])('a long text with %s', (_, make) => {
  const body = make(LAZY_MIN_CHARS * 6);
  const whole = baselineFromTree(parseMarkdownTree(body), body);
  const reference = (doc: PMNode) => serializeIncremental(doc, whole.baseline, STYLE);

  test('opens with its far part folded into few runs, saved as read', () => {
    const { baseline, doc } = open(body);
    const runs = children(doc).filter(isRun);
    expect(runs.length).toBeGreaterThan(0);
    // Below the parsed top, only a few placeholders are left apart; the rest stand in runs.
    expect(children(doc).filter(isPendingSection).length).toBeLessThanOrEqual(4);
    expect(runs.length).toBeLessThanOrEqual(Math.ceil(body.length / RUN_MAX_CHARS) + 1);
    expect(pendingPlaceholders(doc)).toBeGreaterThan(runs.length);
    expect(serializeIncremental(doc, baseline, STYLE)).toBe(body);
    expect(serializeIncremental(editFirstParagraph(doc), baseline, STYLE)).toBe(
      reference(editFirstParagraph(whole.doc)),
    );
  });

  test('unfolding, parsing, folding back and unfolding again keep every byte and block', () => {
    const { baseline, doc: opened } = open(body);
    let doc = opened;
    // Unfold the first run and parse what it held, as scrolling to it does.
    const index = children(doc).findIndex(isRun);
    const parts = unfoldRun(doc.child(index))!;
    doc = replaced(doc, index, 1, parts);
    for (let k = index; k < index + parts.length; k++) {
      const node = doc.child(k);
      const blocks = isPendingSection(node) ? expandPlaceholder(node) : null;
      if (blocks) {
        doc = replaced(doc, k, 1, blocks);
        k += blocks.length - 1;
      }
    }
    expect(serializeIncremental(doc, baseline, STYLE)).toBe(body);
    // Fold a stretch of the parsed blocks back into a run, then edit a paragraph after it.
    const stretch = children(doc).slice(index + 2, index + 12);
    const run = foldBlocks(stretch)!;
    expect(run).not.toBeNull();
    doc = replaced(doc, index + 2, stretch.length, [run]);
    expect(serializeIncremental(doc, baseline, STYLE)).toBe(body);
    // Blocks that are not consecutive in the text as read are not folded.
    expect(foldBlocks([doc.child(index), doc.child(index + 3)])).toBeNull();
    // Placeholders inside a far run parsed ahead; everything unfolded is the whole-text document.
    const far = children(doc).filter(isRun).pop()!;
    parseInsideRun(far, Number.POSITIVE_INFINITY);
    expect(pendingPlaceholders(markdownSchema.node('doc', null, [far]))).toBe(0);
    const everything = unfoldEverything(doc);
    expect(everything.eq(whole.doc)).toBe(true);
    expect(baseline.spans).toEqual(whole.baseline.spans);
    const late = editFirstParagraph(everything, Math.floor(everything.childCount / 2));
    expect(serializeIncremental(late, baseline, STYLE)).toBe(reference(late));
  });

  test('an edited block is never folded', () => {
    const { doc } = open(body);
    const edited = editFirstParagraph(doc);
    const k = children(edited).findIndex((n) => n.type.name === 'paragraph');
    expect(foldBlocks([edited.child(k), edited.child(k + 1)])).toBeNull();
  });
});
