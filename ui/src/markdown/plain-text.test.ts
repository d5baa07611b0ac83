import { expect, test } from 'vitest';
import type { Node as PMNode } from 'prosemirror-model';
import { renderHtml } from '../render/index';
import type { TreeNode } from '../render/tree';
import { markdownToDocument, parseMarkdownTree } from './index';

function linkPreviewText(doc: PMNode): string | null {
  let text: string | null = null;
  doc.descendants((node) => {
    const preview = node.attrs.preview as { kind: string; text?: string } | null | undefined;
    if (node.type.name === 'rawInline' && preview?.kind === 'link') text = preview.text ?? null;
    return text === null;
  });
  return text;
}

// The editor's link chips and the exported headings read a text the same way.
test.each([
  ['x <b>y</b> z', 'x y z'],
  ['line\\\nbreak', 'line break'],
  ['`code` and $m$', 'code and m'],
  ['![alt](i.png) pic', 'alt pic'],
])('%j reads as %j', (inline, text) => {
  const definition = '\n\n[r]: https://x.test\n';
  expect(linkPreviewText(markdownToDocument(`[${inline}][r]${definition}`))).toBe(text);
  const tree = parseMarkdownTree(`${inline}\n===${definition}`) as unknown as TreeNode;
  expect(renderHtml(tree).headings[0].text).toBe(text);
});
