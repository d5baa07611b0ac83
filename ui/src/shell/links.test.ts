import { expect, test } from 'vitest';
import { resolveLink } from './links';

test.each([
  ['https://example.com/a', '/d/a.md', { kind: 'external', url: 'https://example.com/a' }],
  ['mailto:me@example.com', null, { kind: 'external', url: 'mailto:me@example.com' }],
  ['#intro', '/d/a.md', { kind: 'anchor', href: '#intro' }],
  [
    '../a.md#intro',
    'C:\\docs\\sub\\b.md',
    { kind: 'file', path: 'C:\\docs\\a.md', fragment: 'intro' },
  ],
  [
    './notes/x%20y.md',
    '/home/u/b.md',
    { kind: 'file', path: '/home/u/notes/x y.md', fragment: null },
  ],
  ['file:///C:/docs/a.md', null, { kind: 'file', path: 'C:/docs/a.md', fragment: null }],
  ['/abs/a.md?x=1', null, { kind: 'file', path: '/abs/a.md', fragment: null }],
  ['a.md', null, { kind: 'unresolvable' }],
  ['data:text/plain,hi', '/d/a.md', { kind: 'unresolvable' }],
  ['  ', '/d/a.md', { kind: 'unresolvable' }],
])('%s from %s', (href, documentPath, expected) => {
  expect(resolveLink(href, documentPath)).toEqual(expected);
});
