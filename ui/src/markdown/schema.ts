// The document model shared by both editors ("markdownSchema").
// Node and mark types are declared in a fixed order; that order is also the mark rank order.
// The DOM forms here are plain fallbacks: the rich editor replaces most of them with node views.
import { Schema, type DOMOutputSpec, type MarkSpec, type NodeSpec } from 'prosemirror-model';
import type { RawPreview } from './types';

const text = (d: string) => ({ default: d, validate: 'string' });
const num = (d: number) => ({ default: d, validate: 'number' });
const bool = (d: boolean) => ({ default: d, validate: 'boolean' });
const nul = { default: null };

function rawDOM(tag: 'div' | 'span', value: string, preview: RawPreview | null): DOMOutputSpec {
  return [tag, { class: 'md-raw', 'data-preview': preview ? preview.kind : null }, value];
}

const nodes: Record<string, NodeSpec> = {
  doc: { content: 'block+' },
  paragraph: {
    group: 'block',
    content: 'inline*',
    parseDOM: [{ tag: 'p' }],
    toDOM: () => ['p', 0],
  },
  heading: {
    group: 'block',
    content: 'inline*',
    defining: true,
    attrs: { level: num(1) },
    parseDOM: [1, 2, 3, 4, 5, 6].map((level) => ({ tag: `h${level}`, attrs: { level } })),
    toDOM: (node) => [`h${Math.min(6, Math.max(1, node.attrs.level))}`, 0],
  },
  blockquote: {
    group: 'block',
    content: 'block+',
    defining: true,
    parseDOM: [{ tag: 'blockquote' }],
    toDOM: () => ['blockquote', 0],
  },
  callout: {
    group: 'block',
    content: 'block+',
    defining: true,
    attrs: {
      name: text('info'),
      syntax: text('fence'),
      open: text(':::info'),
      close: text(':::'),
      title: nul,
      fold: text('none'),
    },
    toDOM: (node) => [
      'div',
      { class: `md-callout md-callout-${node.attrs.name}`, 'data-name': node.attrs.name },
      0,
    ],
  },
  detailsBlock: {
    group: 'block',
    content: 'block+',
    defining: true,
    attrs: {
      head: text('<details>'),
      close: text('</details>'),
      summary: text(''),
      open: bool(false),
    },
    toDOM: (node) => ['div', { class: 'md-details', 'data-summary': node.attrs.summary }, 0],
  },
  list: {
    group: 'block',
    content: 'listItem+',
    defining: true,
    attrs: { kind: text('bullet'), start: num(1), spread: nul },
    parseDOM: [
      { tag: 'ul', attrs: { kind: 'bullet' } },
      {
        tag: 'ol',
        getAttrs: (dom) => ({
          kind: 'ordered',
          start: Number((dom as HTMLElement).getAttribute('start') ?? 1) || 1,
        }),
      },
    ],
    toDOM: (node) =>
      node.attrs.kind === 'ordered'
        ? ['ol', { start: node.attrs.start === 1 ? null : String(node.attrs.start) }, 0]
        : ['ul', 0],
  },
  listItem: {
    content: '(paragraph | heading | list)+',
    defining: true,
    attrs: { checked: nul, aligned: bool(false) },
    parseDOM: [{ tag: 'li' }],
    toDOM: (node) => [
      'li',
      {
        'data-checked': node.attrs.checked === null ? null : String(node.attrs.checked),
        class: node.attrs.aligned ? 'md-aligned' : null,
      },
      0,
    ],
  },
  codeBlock: {
    group: 'block code',
    content: 'text*',
    marks: '',
    code: true,
    defining: true,
    attrs: { lang: nul, meta: nul },
    parseDOM: [{ tag: 'pre', preserveWhitespace: 'full' }],
    toDOM: (node) => ['pre', { 'data-lang': node.attrs.lang }, ['code', 0]],
  },
  horizontalRule: {
    group: 'block',
    atom: true,
    defining: true,
    parseDOM: [{ tag: 'hr' }],
    toDOM: () => ['hr'],
  },
  table: {
    group: 'block',
    content: 'tableRow+',
    defining: true,
    attrs: { align: nul },
    toDOM: () => ['table', ['tbody', 0]],
  },
  tableRow: {
    content: '(tableCell | tableHeader)*',
    toDOM: () => ['tr', 0],
  },
  tableCell: {
    content: 'paragraph+',
    attrs: { align: nul },
    toDOM: (node) => [
      'td',
      { style: node.attrs.align ? `text-align: ${node.attrs.align}` : null },
      0,
    ],
  },
  tableHeader: {
    content: 'paragraph+',
    attrs: { align: nul },
    toDOM: (node) => [
      'th',
      { style: node.attrs.align ? `text-align: ${node.attrs.align}` : null },
      0,
    ],
  },
  rawBlock: {
    group: 'block',
    atom: true,
    defining: true,
    attrs: { value: text(''), preview: nul },
    toDOM: (node) => rawDOM('div', node.attrs.value, node.attrs.preview),
  },
  // A part of a long document not parsed yet: its exact source, shown and edited as source text.
  // Unchanged, it is written back from the text as read; edited, its text is written as it stands.
  sourceSection: {
    group: 'block',
    content: 'text*',
    marks: '',
    code: true,
    defining: true,
    toDOM: () => ['pre', { class: 'md-source-section' }, ['code', 0]],
  },
  mathBlock: {
    group: 'block',
    atom: true,
    defining: true,
    attrs: { value: text(''), style: { default: 'dollar' } },
    toDOM: (node) => ['div', { class: 'md-math-block' }, node.attrs.value],
  },
  image: {
    group: 'inline',
    inline: true,
    atom: true,
    attrs: { src: text(''), alt: text(''), title: nul },
    parseDOM: [
      {
        tag: 'img[src]',
        getAttrs: (dom) => {
          const el = dom as HTMLElement;
          return {
            src: el.getAttribute('src') ?? '',
            alt: el.getAttribute('alt') ?? '',
            title: el.getAttribute('title'),
          };
        },
      },
    ],
    toDOM: (node) => ['img', { src: node.attrs.src, alt: node.attrs.alt, title: node.attrs.title }],
  },
  hardBreak: {
    group: 'inline',
    inline: true,
    atom: true,
    selectable: false,
    attrs: { style: { default: 'space' } },
    parseDOM: [{ tag: 'br' }],
    toDOM: () => ['br'],
  },
  rawInline: {
    group: 'inline',
    inline: true,
    atom: true,
    attrs: { value: text(''), preview: nul },
    toDOM: (node) => rawDOM('span', node.attrs.value, node.attrs.preview),
  },
  mathInline: {
    group: 'inline',
    inline: true,
    atom: true,
    attrs: { value: text(''), delimiters: num(1), style: { default: 'dollar' } },
    toDOM: (node) => ['span', { class: 'md-math-inline' }, node.attrs.value],
  },
  text: { group: 'inline' },
};

// No mark is inclusive: typing at the edge of a marked run does not extend it.
const marks: Record<string, MarkSpec> = {
  font: {
    inclusive: false,
    attrs: { open: text('<font>'), style: text('') },
    toDOM: (mark) => ['span', { class: 'md-font', style: mark.attrs.style || null }, 0],
  },
  em: {
    inclusive: false,
    excludes: 'em',
    parseDOM: [{ tag: 'em' }, { tag: 'i' }],
    toDOM: () => ['em', 0],
  },
  strong: {
    inclusive: false,
    excludes: 'strong',
    parseDOM: [{ tag: 'strong' }, { tag: 'b' }],
    toDOM: () => ['strong', 0],
  },
  code: {
    inclusive: false,
    // Inline code may sit inside emphasis, strong, strikethrough, underline, font and links (`**`x`**`).
    excludes: 'code',
    parseDOM: [{ tag: 'code' }],
    toDOM: () => ['code', 0],
  },
  strike: {
    inclusive: false,
    excludes: 'strike',
    parseDOM: [{ tag: 's' }, { tag: 'del' }],
    toDOM: () => ['s', 0],
  },
  underline: {
    inclusive: false,
    excludes: 'underline',
    parseDOM: [{ tag: 'u' }],
    toDOM: () => ['u', 0],
  },
  link: {
    inclusive: false,
    attrs: { href: text(''), title: nul },
    parseDOM: [
      {
        tag: 'a[href]',
        getAttrs: (dom) => ({
          href: (dom as HTMLElement).getAttribute('href') ?? '',
          title: (dom as HTMLElement).getAttribute('title'),
        }),
      },
    ],
    toDOM: (mark) => ['a', { href: mark.attrs.href, title: mark.attrs.title }, 0],
  },
};

/** The document model of both editors: node types doc … text and mark types font … link, in order. */
export const markdownSchema = new Schema({ nodes, marks });

export type MarkdownSchema = typeof markdownSchema;
