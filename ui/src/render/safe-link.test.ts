import { describe, expect, test } from 'vitest';
import { sanitizeHtml } from '../markdown/sanitize';
import { renderHtml } from './render-html';
import type { TreeNode } from './tree';
import { isAllowedLinkAddress, isExternalLinkAddress, linkScheme } from './safe-link';

// Links keep only addresses from an allow-list, read the way a browser
// reads them: spaces and control characters of every kind are skipped.

const refused = [
  'javascript:alert(1)',
  '\u180Ejavascript:alert(1)',
  '\u00A0javascript:alert(1)',
  '\u3000javascript:alert(1)',
  'java\u2028script:alert(1)',
  'j\u0000avascript:alert(1)',
  'blob:https://e.org/1',
  'about:blank',
  'zarvel://app/index.html',
  'intent://scan/#Intent;scheme=zxing;end',
  'ms-settings:privacy',
  'file:///etc/passwd',
  'data:text/html,x',
  'vbscript:x',
];
const kept = [
  '#heading',
  'notes/other.md',
  '../up.md',
  '?q=1',
  'https://e.org/',
  'HTTP://E.ORG',
  'mailto:a@b.org',
  'tel:+1555',
  'C:\\Docs\\a.md',
  'C:/Docs/a.md',
  '//host/share',
];

describe('the link allow-list', () => {
  test.each(refused)('%j is refused', (url) => {
    expect(isAllowedLinkAddress(url)).toBe(false);
  });
  test.each(kept)('%j is kept', (url) => {
    expect(isAllowedLinkAddress(url)).toBe(true);
  });

  test('the scheme is read after every kind of space is removed', () => {
    expect(linkScheme('\u2000\u205F h t t p s:x')).toBe('https');
    expect(linkScheme('C:\\x')).toBeNull();
    expect(linkScheme('c:x')).toBe('c');
  });

  test.each([
    ['https://e.org', true],
    ['//host/x', true],
    ['\\\\host\\share', true],
    ['/\\host', true],
    ['\u3000//host', true],
    ['/local/path', false],
    ['mailto:a@b', false],
    ['#x', false],
  ])('%j leaves for another host: %s', (url, external) => {
    expect(isExternalLinkAddress(url)).toBe(external);
  });
});

describe('rendered and sanitised links', () => {
  const rendered = (url: string) =>
    renderHtml({
      type: 'root',
      children: [
        {
          type: 'paragraph',
          children: [{ type: 'link', url, children: [{ type: 'text', value: 'x' }] }],
        },
      ],
    } as TreeNode).html;

  test.each(refused)('a Markdown link to %j is written as "#"', (url) => {
    expect(rendered(url)).toBe(
      '<p><a href="#" target="_blank" rel="noopener noreferrer">x</a></p>',
    );
  });

  test.each([
    ['<a href="&#x180E;javascript:alert(1)">x</a>', '<a>x</a>'],
    ['<a href="&#x6a avascript:alert(1)">x</a>', '<a>x</a>'],
    ['<a href="&#xA0;javascript:alert(1)">x</a>', '<a>x</a>'],
    ['<a href="blob:https://e.org/1">x</a>', '<a>x</a>'],
    ['<a href="zarvel://app/index.html">x</a>', '<a>x</a>'],
    ['<a href="intent://x#Intent;end">x</a>', '<a>x</a>'],
    ['<img src="&#x2000;javascript:alert(1)">', '<img>'],
    [
      '<a href="//host/x">x</a>',
      '<a href="//host/x" target="_blank" rel="noopener noreferrer">x</a>',
    ],
    [
      '<a href="\\\\host\\share">x</a>',
      '<a href="\\\\host\\share" target="_blank" rel="noopener noreferrer">x</a>',
    ],
  ])('%s becomes %s', (html, safe) => {
    expect(sanitizeHtml(html, 'inline')).toBe(safe);
  });
});
