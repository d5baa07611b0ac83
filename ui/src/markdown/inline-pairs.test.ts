import { expect, test } from 'vitest';
import type { Node as PMNode } from 'prosemirror-model';
import { renderHtml } from '../render/index';
import type { TreeNode } from '../render/tree';
import { markdownToDocument, parseMarkdownTree } from './index';

/** The mark names the editor gives the text "x". */
function editorMarks(doc: PMNode): string[] {
  let names: string[] = [];
  doc.descendants((node) => {
    if (node.isText && node.text === 'x') names = node.marks.map((m) => m.type.name);
    return true;
  });
  return names;
}

// The editor and the exported HTML pair underline and font tags by one rule.
test.each([
  ['<font color="red">x</font>', ['font'], '<span style="color: red">x</span>'],
  ['<FONT color="red">x</font>', ['font'], '<span style="color: red">x</span>'],
  ['<font>x</font>', ['font'], '<span>x</span>'],
  ['<u>x</u>', ['underline'], '<u>x</u>'],
  ['<font color="red">x</FONT>', [], null],
  ['<u>x</U>', [], null],
  ['<font/>x</font>', [], null],
  ['<u><u>x</u></u>', [], null],
])('%j', (inline, marks, html) => {
  expect(editorMarks(markdownToDocument(`a ${inline} b`))).toEqual(marks);
  const out = renderHtml(parseMarkdownTree(`a ${inline} b`) as unknown as TreeNode).html;
  if (html) expect(out).toBe(`<p>a ${html} b</p>`);
  // Unpaired tags stay ordinary inline HTML (`<u>` itself is written as it is).
  else expect(out).not.toMatch(/<span/);
});
