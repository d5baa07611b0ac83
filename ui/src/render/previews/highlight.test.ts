import { expect, test } from 'vitest';
import {
  CACHE_SIZE,
  cachedHighlight,
  highlightCacheSize,
  highlightCode,
  kindOfClasses,
} from './highlight';
import { lineCommentToken, normalizeLanguage } from './languages';

test.each([
  ['rs', 'rust'],
  ['language-python', 'python'],
  ['  TSX ', 'typescript'],
  ['js {1,3}', 'javascript'],
  ['c++,numbered', 'cpp'],
  ['golang', 'go'],
  ['', ''],
])('language %j is highlighted as %j', (lang, expected) => {
  expect(normalizeLanguage(lang)).toBe(expected);
});

test.each([
  [['hljs-title', 'class_'], 'type'],
  [['hljs-title', 'function_'], 'function'],
  [['hljs-selector-class'], 'tag'],
  [['foo', 'hljs-params'], 'variable'],
  [['hljs-section'], 'function'],
  [['plain'], null],
])('classes %j give kind %j', (classes, kind) => {
  expect(kindOfClasses(classes)).toBe(kind);
});

test('tokens cover the code text with merged runs of one kind', async () => {
  const code = 'fn main() { let x = 42; // hi\n}';
  const tokens = (await highlightCode('rs', code))!;
  const text = (kind: string) =>
    tokens.filter((t) => t.kind === kind).map((t) => code.slice(t.from, t.to));
  expect(text('keyword')).toEqual(['fn', 'let']);
  expect(text('number')).toEqual(['42']);
  expect(text('comment')).toEqual(['// hi']);
  for (let i = 1; i < tokens.length; i++) {
    expect(tokens[i].from).toBeGreaterThanOrEqual(tokens[i - 1].to);
    if (tokens[i].from === tokens[i - 1].to) expect(tokens[i].kind).not.toBe(tokens[i - 1].kind);
  }
});

test.each([
  ['unknown-language', 'x = 1'],
  ['', 'x = 1'],
  ['python', ''],
])('no colours for language %j and text %j', async (lang, code) => {
  expect(await highlightCode(lang, code)).toBeNull();
});

test('the cache keeps the latest 64 results and drops the oldest first', async () => {
  await highlightCode('python', 'first = 0');
  for (let i = 0; i < CACHE_SIZE; i++) await highlightCode('python', `x = ${i}`);
  expect(highlightCacheSize()).toBe(CACHE_SIZE);
  expect(cachedHighlight('py', 'first = 0')).toBeNull();
  expect(cachedHighlight('py', `x = ${CACHE_SIZE - 1}`)).not.toBeNull();
});

test.each([
  ['ts', '//'],
  ['py', '#'],
  ['sql', '--'],
  ['clojure', ';'],
  ['tex', '%'],
  ['jsonc', '//'],
  ['json', null],
  ['markdown', null],
])('line comment of %j is %j', (lang, token) => {
  expect(lineCommentToken(lang)).toBe(token);
});
