// The rendered window is a range of top-level block indices: blocks put in or taken out before it
// (parts of a long document unfolded or folded) must not leave it pointing at other blocks.
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { describe, expect, test } from 'vitest';
import { EditorState } from 'prosemirror-state';
import type { Node as PMNode } from 'prosemirror-model';
import { markdownSchema } from '../../markdown/schema';
import { blockWindowing, blockWindowKey, windowOnto } from './block-windowing';

const paragraph = (text: string) =>
  markdownSchema.node('paragraph', null, [markdownSchema.text(text)]);

function stateWith(count: number, window: { from: number; to: number }) {
  const blocks = Array.from({ length: count }, (_, k) => paragraph(`block ${k}`));
  const state = EditorState.create({
    doc: markdownSchema.node('doc', null, blocks),
    plugins: [blockWindowing()],
  });
  return state.apply(state.tr.setMeta(blockWindowKey, window));
}

const startOf = (doc: PMNode, index: number) => {
  let pos = 0;
  for (let k = 0; k < index; k++) pos += doc.child(k).nodeSize;
  return pos;
};

describe('the rendered window', () => {
  test.each([
    ['one block before it becomes five', 2, 1, 5, { from: 14, to: 20 }],
    ['four blocks before it become one', 0, 4, 1, { from: 7, to: 13 }],
    ['blocks after it change', 30, 2, 1, { from: 10, to: 16 }],
  ])('keeps its blocks when %s', (_, at, removed, added, expected) => {
    const state = stateWith(40, { from: 10, to: 16 });
    const doc = state.doc;
    const inserted = Array.from({ length: added }, (_, k) => paragraph(`new ${k}`));
    const tr = state.tr.replaceWith(startOf(doc, at), startOf(doc, at + removed), inserted);
    const next = state.apply(tr);
    const win = blockWindowKey.getState(next)!;
    expect({ from: win.from, to: win.to }).toEqual(expected);
    // The first block of the window is still the one it showed.
    expect(next.doc.child(win.from).textContent).toBe('block 10');
  });
});

describe('the window narrowed onto a replacement', () => {
  test('holds the block at the share of the new blocks, and its pinned block follows its block', () => {
    const state = stateWith(40, { from: 10, to: 10 });
    const pinned = state.apply(state.tr.setMeta(blockWindowKey, { pinned: 30 }));
    const doc = pinned.doc;
    // Block 10 becomes four blocks, and block 2 before it becomes three.
    const fours = ['a', 'b', 'c', 'd'].map((t) => paragraph(`new ${t} `.repeat(40)));
    const threes = ['x', 'y', 'z'].map((t) => paragraph(`early ${t}`));
    const tr = pinned.tr
      .replaceWith(startOf(doc, 10), startOf(doc, 11), fours)
      .replaceWith(startOf(doc, 2), startOf(doc, 3), threes);
    windowOnto(tr, 12, fours, 0.6);
    const next = pinned.apply(tr);
    const win = blockWindowKey.getState(next)!;
    expect(next.doc.child(win.from).textContent).toMatch(/^new c /);
    expect(win.to).toBe(win.from);
    expect(next.doc.child(win.pinned!).textContent).toBe('block 30');
  });
});

describe('the window before the first frame', () => {
  const created = (blocks: PMNode[]) =>
    blockWindowKey.getState(
      EditorState.create({
        doc: markdownSchema.node('doc', null, blocks),
        plugins: [blockWindowing()],
      }),
    )!;
  const lines = (count: number) => Array.from({ length: count }, (_, k) => `line ${k}`).join('\n');

  test('ends with the block that reaches past the first screen', () => {
    // A long source block below a few paragraphs fills the screen: nothing after it is drawn yet.
    const source = markdownSchema.node('sourceSection', null, [markdownSchema.text(lines(400))]);
    const blocks = [
      ...Array.from({ length: 5 }, (_, k) => paragraph(`intro ${k}`)),
      source,
      ...Array.from({ length: 100 }, (_, k) => paragraph(`after ${k}`)),
    ];
    expect(created(blocks)).toMatchObject({ from: 0, to: 5 });
  });

  test('takes a screen of short blocks, not every block it may take', () => {
    const win = created(Array.from({ length: 300 }, (_, k) => paragraph(`block ${k}`)));
    expect(win.from).toBe(0);
    expect(win.to).toBeGreaterThan(10);
    expect(win.to).toBeLessThan(80);
  });
});

describe('the window over a run of edits', () => {
  test('keeps no earlier document alive once the new one is drawn', async () => {
    setFlagsFromString('--expose_gc');
    const collectGarbage = runInNewContext('gc') as () => void;
    let state = stateWith(40, { from: 0, to: 10 });
    const draw = (shown: EditorState) =>
      blockWindowKey.get(shown)!.props.decorations!.call(blockWindowKey.get(shown)!, shown);
    draw(state);
    const opened = new WeakRef(state.doc);
    for (let k = 0; k < 5; k++) {
      state = state.apply(state.tr.insertText('x', 3));
      draw(state);
    }
    // A weak reference holds its target until the task that made it ends.
    await new Promise((resolve) => setImmediate(resolve));
    collectGarbage();
    expect(opened.deref()).toBeUndefined();
    expect(state.doc.firstChild!.textContent).toBe('blxxxxxock 0');
  });
});
