import { expect, test } from 'vitest';
import { rankLanguages } from './code-languages';
import { imageMarkdown, isReferenceImage, readImageMarkdown } from './image-source';
import { toggleLineCommentEdits } from './line-comments';
import { classifyLink } from './link-attributes';
import { readMathSource } from './math-source';

const inline = { style: 'dollar' as const, delimiters: 1 };

test.each([
  ['$x$', false, { value: 'x', style: 'dollar', delimiters: 1 }],
  ['$$x$$', false, { value: 'x', style: 'dollar', delimiters: 2 }],
  ['\\(a+b\\)', false, { value: 'a+b', style: 'paren', delimiters: 1 }],
  ['\\[a\\]', true, { value: 'a', style: 'bracket', delimiters: 1 }],
  ['$$\nx^2\n$$', true, { value: 'x^2', style: 'dollar', delimiters: 2 }],
  ['plain', false, { value: 'plain', style: 'dollar', delimiters: 1 }],
  ['$$x', true, null],
  ['$$', false, null],
  ['$ $', false, null],
  ['   ', false, null],
  ['\\(x', false, null],
])('formula source %j (block %j) reads as %j', (text, block, expected) => {
  expect(readMathSource(text, inline, block)).toEqual(expected);
});

test('typing "js" offers the js names shortest first, then other matches', () => {
  const offered = rankLanguages('js');
  expect(offered.slice(0, 4)).toEqual(['js', 'jsx', 'json', 'json5']);
  expect(offered).toContain('javascript');
  expect(rankLanguages('')).toHaveLength(8);
  expect(rankLanguages('zzzz')).toEqual([]);
});

test.each([
  [{ src: 'a.png', alt: 'A', title: null }, '![A](a.png)'],
  [
    { src: 'my pic.png', alt: 'x[1]', title: 'say "hi"' },
    '![x\\[1\\]](<my pic.png> "say \\"hi\\"")',
  ],
])('image %j is written %j and read back', (image, text) => {
  expect(imageMarkdown(image)).toBe(text);
  expect(readImageMarkdown(text)).toEqual(image);
});

test.each(['![a](b) trailing', 'not an image', '![a][ref]'])(
  '%j is not one inline image',
  (text) => {
    expect(readImageMarkdown(text)).toBeNull();
  },
);

test('reference images are told apart for the refusal hint', () => {
  expect(isReferenceImage('![alt][id]')).toBe(true);
  expect(isReferenceImage('![alt](x.png)')).toBe(false);
});

test.each([
  ['https://example.com', 'web'],
  ['#heading', 'web'],
  ['mailto:a@b.c', 'web'],
  ['notes/other.md', 'local'],
  ['file:///tmp/x.md', 'local'],
  ['C:\\docs\\a.md', 'local'],
  ['javascript:alert(1)', 'unopenable'],
  ['', 'unopenable'],
])('link %j is %s', (href, kind) => {
  expect(classifyLink(href).kind).toBe(kind);
});

function applyEdits(text: string, edits: ReturnType<typeof toggleLineCommentEdits>) {
  let out = text;
  for (const e of [...edits].sort((a, b) => b.from - a.from))
    out = out.slice(0, e.from) + e.insert + out.slice(e.to);
  return out;
}

test.each([
  ['a\n  b\nc', 0, 5, 'a\n  b\nc', '// a\n//   b\nc'],
  ['// a\n// b', 0, 9, '// a\n// b', 'a\nb'],
  ['  x', 2, 2, '  x', '  // x'],
])('toggling comments in %j', (text, from, to, _same, expected) => {
  expect(applyEdits(text, toggleLineCommentEdits(text, from, to, '//'))).toBe(expected);
});
