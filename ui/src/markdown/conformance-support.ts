// Test support: the CommonMark examples, their text variants, and reference HTML rendering.
import { createRequire } from 'node:module';
import { parseFragment, type DefaultTreeAdapterTypes as T } from 'parse5';

const require = createRequire(import.meta.url);
const { Parser, HtmlRenderer } = require('commonmark') as {
  Parser: new () => { parse(text: string): unknown };
  HtmlRenderer: new () => { render(tree: unknown): string };
};

export interface Example {
  number: number;
  section: string;
  markdown: string;
  html: string;
}

/** Every example of the CommonMark reference (its "→" tab markers are made real tabs). */
export function commonmarkExamples(): Example[] {
  const spec = require('commonmark-spec') as { tests: Example[] };
  return spec.tests.map((t) => ({
    ...t,
    markdown: t.markdown.replace(/→/g, '\t'),
    html: t.html.replace(/→/g, '\t'),
  }));
}

export interface Variant {
  name: string;
  body: string;
}

/** The example as written, with CRLF line breaks, behind a byte-order mark, and without/with extra final line breaks. */
export function variantsOf(markdown: string): Variant[] {
  const bare = markdown.replace(/\n+$/, '');
  return [
    { name: 'as written', body: markdown },
    { name: 'crlf', body: markdown.replace(/\n/g, '\r\n') },
    { name: 'bom', body: '\uFEFF' + markdown },
    { name: 'no final newline', body: bare },
    { name: 'extra final newlines', body: bare + '\n\n\n' },
  ];
}

/** HTML of Markdown text by the CommonMark reference implementation. */
export function referenceHtml(markdown: string): string {
  return new HtmlRenderer().render(new Parser().parse(markdown));
}

// Marks the edges of block elements, where whitespace does not matter.
const MARK = '\u0001';

const BLOCK_TAGS = new Set([
  'address',
  'article',
  'aside',
  'blockquote',
  'details',
  'dd',
  'div',
  'dl',
  'dt',
  'figure',
  'footer',
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'header',
  'hr',
  'li',
  'ol',
  'p',
  'pre',
  'section',
  'summary',
  'table',
  'tbody',
  'td',
  'tfoot',
  'th',
  'thead',
  'tr',
  'ul',
]);

/** HTML in a comparable form: parsed, attributes sorted, whitespace collapsed outside `pre`, none at the
 *  edges of block elements. */
export function normalizeHtml(html: string): string {
  const out: string[] = [];
  const walk = (node: T.ChildNode, inPre: boolean) => {
    if (node.nodeName === '#text') {
      const value = (node as T.TextNode).value;
      out.push(escapeText(inPre ? value : value.replace(/[ \t\n\r\f]+/g, ' ')));
      return;
    }
    if (node.nodeName === '#comment') {
      out.push(`<!--${(node as T.CommentNode).data}-->`);
      return;
    }
    if (!('tagName' in node)) return;
    const element = node as T.Element;
    const attrs = [...element.attrs].sort((a, b) => a.name.localeCompare(b.name));
    const block = BLOCK_TAGS.has(element.tagName);
    out.push(
      `${block ? MARK : ''}<${element.tagName}${attrs.map((a) => ` ${a.name}="${escapeText(a.value)}"`).join('')}>${block && !inPre ? MARK : ''}`,
    );
    const children = element.tagName === 'template' ? [] : element.childNodes;
    for (const child of children) walk(child, inPre || element.tagName === 'pre');
    out.push(`${block && !inPre ? MARK : ''}</${element.tagName}>${block ? MARK : ''}`);
  };
  for (const node of parseFragment(html).childNodes) walk(node, false);
  return out
    .join('')
    .replace(/ *\u0001[ \u0001]*/g, '\n')
    .trim();
}

function escapeText(text: string): string {
  return text
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}
