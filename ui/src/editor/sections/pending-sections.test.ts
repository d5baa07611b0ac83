// The index of pending placeholders keeps their positions through the editor's transactions, finds
// the ones nearest a place, and the one step that puts many parsed units in place maps positions as
// the replace steps of the same units would.
import { describe, expect, test } from 'vitest';
import { EditorState, TextSelection } from 'prosemirror-state';
import { Fragment, Slice, type Node as PMNode } from 'prosemirror-model';
import { Transform } from 'prosemirror-transform';
import { isPendingSection, lazyBaseline, LAZY_MIN_CHARS } from '../../markdown/index';
import { markdownSchema as schema } from '../../markdown/schema';
import { generateBody } from '../../../../bench/markdown/generate';
import { PendingSections } from './pending-sections';
import { ReplaceBlocksStep } from './replace-blocks-step';

function opened(): PMNode {
  return lazyBaseline(generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false }))!.doc;
}

/** Pending placeholders of `doc` with their positions, as a fresh walk finds them. */
function walk(doc: PMNode): { node: PMNode; pos: number }[] {
  const out: { node: PMNode; pos: number }[] = [];
  doc.forEach((node, pos) => isPendingSection(node) && out.push({ node, pos }));
  return out;
}

function agrees(index: PendingSections, doc: PMNode): void {
  index.sync(doc);
  expect(index.all().map((e) => ({ node: e.node, pos: e.pos }))).toEqual(walk(doc));
}

const paragraph = (text: string) => schema.node('paragraph', null, [schema.text(text)]);

describe('the index of pending placeholders', () => {
  test('follows typing before, between and inside placeholders, deletions and placed units', () => {
    let state = EditorState.create({ doc: opened() });
    const index = new PendingSections(state.doc);
    agrees(index, state.doc);
    const apply = (tr: ReturnType<EditorState['tr']['insertText']>) => {
      index.map(tr);
      state = state.apply(tr);
      // Only changes that may bring placeholders back make it walk the document again.
      expect(index.needsSync).toBe(false);
      agrees(index, state.doc);
    };
    const entries = () => walk(state.doc);
    // Typing in the parsed part at the top.
    apply(state.tr.insertText('typed ', 2));
    // A paragraph inserted between two placeholders.
    const [a, b] = entries();
    apply(state.tr.insert(a.pos + a.node.nodeSize, paragraph('between')));
    expect(b.pos).toBeLessThan(entries()[1].pos);
    // Typing inside a placeholder: it becomes edited source text, no longer pending.
    const inside = entries()[2];
    const count = entries().length;
    apply(state.tr.insertText('x', inside.pos + 5));
    expect(index.all().some((e) => e.node === inside.node)).toBe(false);
    expect(entries().length).toBe(count - 1);
    // A deletion that takes two placeholders and what lies between them.
    const [c, , d] = entries().slice(2);
    apply(state.tr.delete(c.pos, d.pos));
    // Parsed units put in place by one step.
    const placed = entries().slice(0, 3);
    const step = new ReplaceBlocksStep(
      placed.map((e, k) => ({
        from: e.pos,
        to: e.pos + e.node.nodeSize,
        content: Fragment.from([paragraph(`unit ${k}`), paragraph('more')]),
      })),
    );
    const tr = state.tr;
    tr.step(step);
    apply(tr);
    expect(entries().length).toBe(index.size);
  });

  test('walks the document again when a change may bring placeholders back', () => {
    let state = EditorState.create({ doc: opened() });
    const index = new PendingSections(state.doc);
    const [first] = walk(state.doc);
    // A placeholder taken out and put back as it was (an undone edit).
    const out = state.tr.delete(first.pos, first.pos + first.node.nodeSize);
    index.map(out);
    state = state.apply(out);
    expect(index.all().some((e) => e.node === first.node)).toBe(false);
    const back = state.tr.insert(first.pos, first.node);
    index.map(back);
    state = state.apply(back);
    expect(index.needsSync).toBe(true);
    agrees(index, state.doc);
    // Marks over a range copy the nodes in it: the index looks again.
    const marked = state.tr.addMark(1, state.doc.content.size - 1, schema.marks.strong.create());
    index.map(marked);
    state = state.apply(marked);
    expect(index.needsSync).toBe(true);
    agrees(index, state.doc);
  });

  test('finds the entry nearest a place, one holding it first, in the state asked for', () => {
    // A paragraph between the fourth and the fifth placeholder.
    const plain = opened();
    const gapAt = walk(plain)[4].pos;
    const doc = plain.replace(gapAt, gapAt, new Slice(Fragment.from(paragraph('a gap')), 0, 0));
    const index = new PendingSections(doc);
    const entries = index.all();
    const middle = entries[Math.floor(entries.length / 2)];
    expect(index.nearest(middle.pos + 3, 'waiting')).toBe(middle);
    // Between two entries: the closer one.
    const [p, q] = [entries[3], entries[4]];
    expect(index.nearest(q.pos - 1, 'waiting')).toBe(q);
    expect(index.nearest(p.pos + p.node.nodeSize + 1, 'waiting')).toBe(p);
    // Entries in another state are passed over, outward in both directions.
    index.mark(middle, 'parsing');
    const next = index.nearest(middle.pos + 3, 'waiting')!;
    expect([entries[entries.indexOf(middle) - 1], entries[entries.indexOf(middle) + 1]]).toContain(
      next,
    );
    expect(index.nearest(0, 'parsing')).toBe(middle);
    expect(index.count('parsing')).toBe(1);
    expect(index.count('waiting')).toBe(entries.length - 1);
    expect(index.overlapping(middle.pos + 1, middle.pos + 2)).toEqual([middle]);
    expect(index.nearest(0, 'finished')).toBeNull();
  });
});

describe('one step for many replaced runs of blocks', () => {
  const doc = schema.node(
    'doc',
    null,
    Array.from({ length: 12 }, (_, k) => paragraph(`block ${k}`)),
  );
  const starts: number[] = [];
  doc.forEach((_, pos) => starts.push(pos));
  const end = (k: number) => starts[k] + doc.child(k).nodeSize;
  const runs = [
    { from: starts[1], to: end(1), content: Fragment.from([paragraph('a'), paragraph('b')]) },
    { from: starts[4], to: end(6), content: Fragment.from(paragraph('c')) },
    { from: starts[11], to: end(11), content: Fragment.from([paragraph('d'), paragraph('e')]) },
  ];

  test('gives the document, the positions and the inverse the replace steps would give', () => {
    const step = new ReplaceBlocksStep(runs);
    const result = step.apply(doc);
    expect(result.failed).toBeNull();
    // The same runs replaced one by one, from the end.
    const one = new Transform(doc);
    for (const run of [...runs].reverse()) one.replaceWith(run.from, run.to, run.content);
    expect(result.doc!.eq(one.doc)).toBe(true);
    const map = step.getMap();
    for (let pos = 0; pos <= doc.content.size; pos++) {
      const inside = runs.some((r) => pos > r.from && pos < r.to);
      if (inside) continue;
      for (const assoc of [-1, 1]) expect(map.map(pos, assoc)).toBe(one.mapping.map(pos, assoc));
    }
    expect(step.invert(doc).apply(result.doc!).doc!.eq(doc)).toBe(true);
    // A selection in an unchanged block stays in it.
    const state = EditorState.create({
      doc,
      selection: TextSelection.create(doc, starts[8] + 3),
    });
    const tr = state.tr;
    tr.step(step);
    expect(tr.selection.$head.parent.textContent).toBe('block 8');
  });

  test.each([
    ['starts inside a block', [{ ...runs[0], from: runs[0].from + 1 }]],
    ['ends inside a block', [{ ...runs[0], to: runs[0].to - 1 }]],
    ['lies past the end', [{ ...runs[0], from: doc.content.size + 2, to: doc.content.size + 4 }]],
  ])('fails when a run %s', (_, bad) => {
    expect(new ReplaceBlocksStep(bad).apply(doc).failed).not.toBeNull();
  });
});
