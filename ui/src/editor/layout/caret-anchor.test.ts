// @vitest-environment jsdom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { caretAnchorFromDom } from './caret-anchor';

/** An editor root whose children count as rendered blocks, as ProseMirror marks them. */
function editorRoot(html: string): HTMLElement {
  const root = document.createElement('div');
  root.innerHTML = html;
  for (const child of Array.from(root.children)) {
    (child as unknown as { pmViewDesc: { node: object } }).pmViewDesc = { node: {} };
  }
  document.body.append(root);
  return root;
}

/** Puts the caret `offset` characters into the text node found by walking `path` from the root. */
function caretAt(root: HTMLElement, path: number[], offset: number): void {
  let node: Node = root;
  for (const index of path) node = node.childNodes[index];
  document.getSelection()!.collapse(node, offset);
}

afterEach(() => {
  document.body.replaceChildren();
});

describe('the caret anchor read from the page', () => {
  test.each([
    ['a paragraph', '<p>one two</p>', [0, 0], 4, { blockIndex: 0, lineInBlock: 0, colInBlock: 4 }],
    [
      'after a hard break',
      '<p>first</p><p>ab<br>cdef</p>',
      [1, 2],
      3,
      { blockIndex: 1, lineInBlock: 1, colInBlock: 3, lineText: 'cde' },
    ],
    [
      'the second item of a list',
      '<ul><li><p>one</p></li><li><p>two</p></li></ul>',
      [0, 1, 0, 0],
      2,
      { blockIndex: 0, lineInBlock: 1, colInBlock: 2, lineText: 'tw' },
    ],
  ])('in %s', (_name, html, path, offset, expected) => {
    const root = editorRoot(html);
    caretAt(root, path, offset);
    expect(caretAnchorFromDom(root)).toMatchObject(expected);
  });

  test('reads after reads make no new ranges, which would stay live in the page', () => {
    const root = editorRoot('<p>alpha</p><p>beta</p>');
    const made = vi.spyOn(document, 'createRange');
    caretAt(root, [0, 0], 2);
    expect(caretAnchorFromDom(root)?.colInBlock).toBe(2);
    caretAt(root, [1, 0], 3);
    expect(caretAnchorFromDom(root)).toMatchObject({ blockIndex: 1, colInBlock: 3 });
    caretAt(root, [0, 0], 5);
    expect(caretAnchorFromDom(root)?.colInBlock).toBe(5);
    expect(made.mock.calls.length).toBeLessThanOrEqual(1);
  });
});
