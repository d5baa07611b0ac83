import { expect, test } from 'vitest';
import { markdownToDocument, parseMarkdownTree } from '../../markdown/index';
import { renderHtml } from '../../render/index';
import type { TreeNode } from '../../render/tree';
import { anchorOfHref, headingAnchors } from './anchors';

const editorIds = (md: string) => headingAnchors(markdownToDocument(md)).map((h) => h.id);
const exportedIds = (md: string) =>
  renderHtml(parseMarkdownTree(md) as unknown as TreeNode).headings.map((h) => h.id);

// In-document links written against the exported HTML must reach the same heading in the editor.
test.each([
  ['# Version 1.2\n\n## Version 1.2\n', ['version-1.2', 'version-1.2-2']],
  ['# Intro\n\n# Intro\n\n# Intro-2\n', ['intro', 'intro-2', 'intro-2-2']],
  ['# C++ 入门\n', ['c-入门']],
  ['#  \n\n# Next\n', ['section', 'next']],
  ['# 全角\u3000空格\n', ['全角-空格']],
  ['# Sum $x+y$ and `code`\n', ['sum-xy-and-code']],
  ['# See [the docs](https://example.com) *now*\n', ['see-the-docs-now']],
  ['# Hello <u>World</u> <span>x</span>\n', ['hello-world-x']],
  ['# Pic ![alt text](p.png)\n', ['pic-alt-text']],
  ['# Ref [text][r] and note[^n]\n\n[r]: https://x.test\n\n[^n]: A note.\n', ['ref-text-and-note']],
  ['> # Quoted\n\n- # In a list\n', ['quoted', 'in-a-list']],
])('%j', (md, ids) => {
  expect(exportedIds(md)).toEqual(ids);
  expect(editorIds(md)).toEqual(ids);
});

test.each([
  ['#version-1.2', 'version-1.2'],
  ['#Version%201.2', 'version-1.2'],
  ['#intro-2', 'intro-2'],
  ['#%E5%85%A5%E9%97%A8', '入门'],
  ['#bad%E0%A4%A', 'bade0a4a'],
  ['#', null],
  ['#%20', null],
])('link %j names anchor %j', (href, anchor) => {
  expect(anchorOfHref(href)).toBe(anchor);
});
