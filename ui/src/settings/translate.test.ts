import { expect, test } from 'vitest';
import { LOCALES, MESSAGES } from './messages';
import { fillPlaceholders, translateIn } from './translate';

test('both languages hold the same keys, each with a non-empty text', () => {
  const english = Object.keys(MESSAGES.en).sort();
  expect(Object.keys(MESSAGES['zh-CN']).sort()).toEqual(english);
  for (const locale of LOCALES) {
    for (const text of Object.values(MESSAGES[locale])) expect(text.trim()).not.toBe('');
  }
});

test('the placeholders of a text are the same in both languages', () => {
  const names = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();
  for (const key of Object.keys(MESSAGES.en) as Array<keyof typeof MESSAGES.en>) {
    expect(names(MESSAGES['zh-CN'][key]), key).toEqual(names(MESSAGES.en[key]));
  }
});

test('the operation labels cover every io operation but the two thread starts', () => {
  const labels = Object.keys(MESSAGES.en).filter((key) => key.startsWith('error.op.'));
  expect(labels).toHaveLength(28);
  expect(labels).not.toContain('error.op.spawnWatch');
  expect(labels).not.toContain('error.op.spawnSearch');
  expect(Object.keys(MESSAGES.en).filter((key) => key.startsWith('error.'))).toHaveLength(40);
});

test('filling replaces known placeholders and keeps the others as written', () => {
  expect(fillPlaceholders('{a} and {b} and {a}', { a: 1 })).toBe('1 and {b} and 1');
  expect(fillPlaceholders('{not a name} {x}', { x: '' })).toBe('{not a name} ');
  // Only the values' own names count, not what every object inherits.
  expect(fillPlaceholders('{constructor} {toString}', {})).toBe('{constructor} {toString}');
  expect(translateIn('en', 'error.not_found', { path: '/a.md' })).toBe('Path not found: /a.md');
  expect(translateIn('zh-CN', 'no.such.key')).toBe('no.such.key');
});
