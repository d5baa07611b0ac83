import { expect, test } from 'vitest';
import { findTags, findWikiLinks } from './wiki-syntax';

test.each([
  ['[[Note#Part|Alias]]', { kind: 'link', target: 'Note', anchor: 'Part', alias: 'Alias' }],
  ['![[pic.png]]', { kind: 'embed', target: 'pic.png', anchor: null, alias: null }],
  ['[[ Spaced ]]', { kind: 'link', target: 'Spaced', anchor: null, alias: null }],
])('%j is read as %j', (text, expected) => {
  expect(findWikiLinks(text)).toEqual([{ from: 0, to: text.length, ...expected }]);
});

test.each(['[[#only anchor]]', '[[]]', '[[a[b]]'])('%j is no wiki link', (text) => {
  expect(findWikiLinks(text)).toEqual([]);
});

test.each([
  ['#tag at start', ['tag']],
  ['句号。#标签 after a full stop', ['标签']],
  ['#123 is not a tag, #a1 is', ['a1']],
  ['word#inside is not', []],
  ['(#paren) and “#quoted”', ['paren', 'quoted']],
  ['nested #a/b-c_d', ['a/b-c_d']],
])('tags in %j', (text, tags) => {
  expect(findTags(text).map((t) => t.tag)).toEqual(tags);
});

test('a tag inside a wiki link is not a tag', () => {
  const text = '[[Note #x]] #y';
  expect(findTags(text, findWikiLinks(text)).map((t) => t.tag)).toEqual(['y']);
});
