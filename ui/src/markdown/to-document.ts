// Syntax tree to editor document. What the mapping cannot represent becomes a raw node holding its exact
// source, so that it is written back byte for byte.
import type { Mark, Node as PMNode } from 'prosemirror-model';
import type {
  Blockquote,
  Html,
  ListItem,
  Nodes,
  Paragraph,
  PhrasingContent,
  Root,
  RootContent,
  Table,
  Text,
} from 'mdast';
import type { ContainerDirective } from 'mdast-util-directive';
import { groupDetails } from './details';
import { htmlBlockPreview, htmlImagePreview, isModelViewerElement } from './html-preview';
import { pairInlineTags } from './inline-pairs';
import { dedentedSourceOf, parseMarkdownTree } from './parse';
import { markdownSchema as schema } from './schema';
import type { RawPreview } from './types';
import { matchQuoteCalloutMarker } from './callout-marker';
import { plainText } from './plain-text';

interface Definition {
  url: string;
  title: string | null;
}

interface Context {
  body: string;
  definitions: Map<string, Definition>;
  footnotes: Map<string, number>;
}

const FENCE_CALLOUT_NAMES = new Set(['info', 'tip', 'warning', 'danger', 'note', 'success']);
const LIST_ITEM_CHILDREN = new Set(['paragraph', 'heading', 'list']);

/** Raised inside the mapping when a list cannot be represented; the list then stays raw. */
class Unrepresentable extends Error {}

// The document last built for a baseline: opening a text builds the baseline and then the editor's
// document from the same body, which then shares the baseline's block nodes (nodes are immutable).
let remembered: { body: string; doc: PMNode } | null = null;

/** Remembers the document built from `body`, for the next `markdownToDocument` of the same text. */
export function rememberDocument(body: string, doc: PMNode): void {
  remembered = { body, doc };
}

/** Builds the editor document of a body. Throws when the text cannot be turned into a document. */
export function markdownToDocument(body: string): PMNode {
  if (remembered && remembered.body === body) return remembered.doc;
  return treeToDocument(parseMarkdownTree(body), body);
}

/** Builds the editor document from a tree that `parseMarkdownTree` made of `body`. */
export function treeToDocument(tree: Root, body: string): PMNode {
  const ctx: Context = { body, definitions: new Map(), footnotes: new Map() };
  for (const node of tree.children) {
    if (node.type === 'definition' && !ctx.definitions.has(node.identifier)) {
      ctx.definitions.set(node.identifier, { url: node.url, title: node.title ?? null });
    } else if (node.type === 'footnoteDefinition' && !ctx.footnotes.has(node.identifier)) {
      ctx.footnotes.set(node.identifier, ctx.footnotes.size + 1);
    }
  }
  const doc = schema.node('doc', null, blocks(tree.children, ctx, true));
  doc.check();
  return doc;
}

function blocks(children: RootContent[], ctx: Context, topLevel: boolean): PMNode[] {
  const grouped = topLevel ? children : groupDetails(children);
  const out = grouped.map((child) => block(child, ctx, topLevel));
  return out.length ? out : [schema.node('paragraph')];
}

function rawSource(node: Nodes, ctx: Context, topLevel: boolean): string {
  const source = topLevel ? sliceOf(node, ctx.body) : dedentedSourceOf(node, ctx.body);
  if (source !== null) return source;
  return 'value' in node && typeof node.value === 'string' ? node.value : node.type;
}

function sliceOf(node: Nodes, body: string): string | null {
  const start = node.position?.start.offset;
  const end = node.position?.end.offset;
  return start === undefined || end === undefined ? null : body.slice(start, end);
}

function rawBlock(value: string, preview: RawPreview | null = null): PMNode {
  return schema.node('rawBlock', { value, preview });
}

function block(node: RootContent, ctx: Context, topLevel: boolean): PMNode {
  switch (node.type) {
    case 'detailsBlock':
      return schema.node(
        'detailsBlock',
        { head: node.head, close: node.close, summary: node.summary, open: node.open },
        blocks(node.children, ctx, false),
      );
    case 'paragraph': {
      const viewer = modelViewerText(node);
      if (viewer !== null) return rawBlock(viewer, htmlBlockPreview(viewer));
      return schema.node('paragraph', null, inlines(node.children, ctx, []));
    }
    case 'heading':
      return schema.node('heading', { level: node.depth }, inlines(node.children, ctx, []));
    case 'blockquote':
      return (
        quoteCallout(node, ctx) ??
        schema.node('blockquote', null, blocks(node.children, ctx, false))
      );
    case 'list':
      try {
        return list(node, ctx);
      } catch (error) {
        if (!(error instanceof Unrepresentable)) throw error;
        return rawBlock(rawSource(node, ctx, topLevel));
      }
    case 'code':
      return schema.node(
        'codeBlock',
        { lang: node.lang ?? null, meta: node.meta ?? null },
        node.value ? schema.text(node.value) : undefined,
      );
    case 'thematicBreak':
      return schema.node('horizontalRule');
    case 'table':
      return table(node, ctx);
    case 'html':
      return rawBlock(node.value, htmlBlockPreview(node.value));
    case 'math':
      return schema.node('mathBlock', {
        value: node.value,
        style: node.mathStyle === 'bracket' ? 'bracket' : 'dollar',
      });
    case 'footnoteDefinition':
      return rawBlock(rawSource(node, ctx, topLevel), {
        kind: 'footnote-definition',
        label: node.label ?? node.identifier,
        number: ctx.footnotes.get(node.identifier) ?? null,
        text: plainText(node),
      });
    case 'containerDirective':
      return directiveCallout(node, ctx) ?? rawBlock(rawSource(node, ctx, topLevel));
    default:
      return rawBlock(rawSource(node as Nodes, ctx, topLevel));
  }
}

// A paragraph of HTML and text that together spell one `<model-viewer>` element.
function modelViewerText(node: Paragraph): string | null {
  if (!node.children.length || !node.children.some((c) => c.type === 'html')) return null;
  if (!node.children.every((c) => c.type === 'html' || c.type === 'text')) return null;
  const text = node.children.map((c) => (c as Text).value).join('');
  return isModelViewerElement(text) ? text : null;
}

function quoteCallout(node: Blockquote, ctx: Context): PMNode | null {
  const first = node.children[0];
  if (!first || first.type !== 'paragraph') return null;
  const text = first.children[0];
  if (!text || text.type !== 'text') return null;
  const marker = matchQuoteCalloutMarker(text.value);
  if (!marker) return null;
  const rest = text.value.slice(marker.length);
  const firstChildren = rest
    ? [{ ...text, value: rest }, ...first.children.slice(1)]
    : first.children.slice(1);
  const children = firstChildren.length
    ? [{ ...first, children: firstChildren } as Paragraph, ...node.children.slice(1)]
    : node.children.slice(1);
  return schema.node(
    'callout',
    {
      name: marker.name,
      syntax: 'quote',
      open: text.value.slice(0, marker.length).replace(/\n$/, ''),
      close: '',
      title: marker.title,
      fold: marker.fold,
    },
    blocks(children, ctx, false),
  );
}

function directiveCallout(node: ContainerDirective, ctx: Context): PMNode | null {
  const name = node.name.toLowerCase();
  if (!FENCE_CALLOUT_NAMES.has(name)) return null;
  const source = sliceOf(node, ctx.body);
  if (source === null) return null;
  const lineEnd = source.indexOf('\n');
  const open = (lineEnd < 0 ? source : source.slice(0, lineEnd)).replace(/\r$/, '');
  const close = /(:{3,})[ \t]*$/.exec(source);
  if (!/^:{3,}/.test(open) || !close || lineEnd < 0) return null;
  // The bracketed label stays in the opening line (and is the title), not in the content: re-writing the
  // callout would otherwise repeat it as a paragraph on every save.
  const label = node.children.find((c) => c.type === 'paragraph' && c.data?.directiveLabel);
  const content = node.children.filter((c) => c !== label);
  return schema.node(
    'callout',
    {
      name,
      syntax: 'fence',
      open,
      close: close[1],
      title: label ? plainText(label) : null,
      fold: 'none',
    },
    blocks(content, ctx, false),
  );
}

function list(node: Extract<RootContent, { type: 'list' }>, ctx: Context): PMNode {
  const items = node.children.map((item) => listItem(item as ListItem, ctx));
  return schema.node(
    'list',
    {
      kind: node.ordered ? 'ordered' : 'bullet',
      start: node.ordered ? (node.start ?? 1) : 1,
      // Loose when items are separated by blank lines or any item has blank lines between its blocks.
      spread:
        node.children.some((item) => (item as ListItem).spread) ||
        (typeof node.spread === 'boolean' ? node.spread : null),
    },
    items,
  );
}

function listItem(node: ListItem, ctx: Context): PMNode {
  const children = groupDetails(node.children);
  // Items hold paragraphs, headings and lists only; anything else keeps the whole list as source.
  if (!children.every((c) => LIST_ITEM_CHILDREN.has(c.type))) throw new Unrepresentable();
  const content = children.map((child) =>
    child.type === 'list' ? list(child, ctx) : block(child, ctx, false),
  );
  return schema.node(
    'listItem',
    { checked: typeof node.checked === 'boolean' ? node.checked : null },
    content.length ? content : [schema.node('paragraph')],
  );
}

function table(node: Table, ctx: Context): PMNode {
  const align = node.align ?? [];
  const rows = node.children.map((row, r) =>
    schema.node(
      'tableRow',
      null,
      row.children.map((cell, c) =>
        schema.node(r === 0 ? 'tableHeader' : 'tableCell', { align: align[c] ?? null }, [
          schema.node('paragraph', null, inlines(cell.children, ctx, [])),
        ]),
      ),
    ),
  );
  return schema.node('table', null, rows);
}

// ---- Inline content ----

function addMark(marks: readonly Mark[], mark: Mark): readonly Mark[] {
  return mark.addToSet(marks);
}

function withoutCode(marks: readonly Mark[]): readonly Mark[] {
  return marks.filter((m) => m.type.name !== 'code');
}

function rawInline(value: string, preview: RawPreview | null, marks: readonly Mark[]): PMNode {
  return schema.node('rawInline', { value, preview }, undefined, withoutCode(marks));
}

function inlineSource(node: Nodes, ctx: Context): string {
  const source = sliceOf(node, ctx.body);
  if (source !== null) return source;
  return 'value' in node && typeof node.value === 'string' ? node.value : node.type;
}

// Underline and font tag pairs of one list of siblings: the marks each sibling gets, and the tag nodes
// that disappear; null when the tags do not pair up cleanly (they then all stay raw).
function pairTags(children: PhrasingContent[]): { extra: Mark[][]; tags: Set<number> } | null {
  const roles = pairInlineTags(children);
  if (!roles) return null;
  const opened: number[] = [];
  const ranges: { from: number; to: number; mark: Mark }[] = [];
  for (const [i, role] of roles) {
    if (role.kind === 'open-u' || role.kind === 'open-font') {
      opened.push(i);
      continue;
    }
    const from = opened.pop()!;
    const open = roles.get(from)!;
    const mark =
      open.kind === 'open-font'
        ? schema.mark('font', { open: (children[from] as Html).value, style: open.css })
        : schema.mark('underline');
    ranges.push({ from, to: i, mark });
  }
  const extra: Mark[][] = children.map(() => []);
  const tags = new Set<number>();
  for (const { from, to, mark } of ranges) {
    tags.add(from);
    tags.add(to);
    for (let i = from + 1; i < to; i++) extra[i].push(mark);
  }
  return { extra, tags };
}

function inlines(children: PhrasingContent[], ctx: Context, marks: readonly Mark[]): PMNode[] {
  const out: PMNode[] = [];
  const paired = pairTags(children);
  children.forEach((child, i) => {
    if (paired?.tags.has(i)) return;
    let own = marks;
    for (const mark of paired?.extra[i] ?? []) own = addMark(own, mark);
    inline(child, ctx, own, out);
  });
  return out;
}

function inline(node: PhrasingContent, ctx: Context, marks: readonly Mark[], out: PMNode[]): void {
  switch (node.type) {
    case 'text':
      if (node.value) out.push(schema.text(node.value, marks));
      return;
    case 'inlineCode': {
      if (!node.value) return;
      const kept = marks.filter((m) => m.type.name === 'link' || m.type.name === 'font');
      out.push(schema.text(node.value, addMark(kept, schema.mark('code'))));
      return;
    }
    case 'emphasis':
    case 'strong':
    case 'delete': {
      const name = node.type === 'emphasis' ? 'em' : node.type === 'strong' ? 'strong' : 'strike';
      out.push(...inlines(node.children, ctx, addMark(marks, schema.mark(name))));
      return;
    }
    case 'link': {
      const content = inlines(
        node.children,
        ctx,
        addMark(marks, schema.mark('link', { href: node.url, title: node.title ?? null })),
      );
      out.push(...(content.length ? content : [rawInline(inlineSource(node, ctx), null, marks)]));
      return;
    }
    case 'image':
      out.push(
        schema.node(
          'image',
          { src: node.url, alt: node.alt ?? '', title: node.title ?? null },
          undefined,
          withoutCode(marks),
        ),
      );
      return;
    case 'break': {
      const source = sliceOf(node, ctx.body) ?? '';
      const style = source.slice(-3).includes('\\') ? 'backslash' : 'space';
      out.push(schema.node('hardBreak', { style }, undefined, withoutCode(marks)));
      return;
    }
    case 'inlineMath':
      out.push(
        schema.node(
          'mathInline',
          {
            value: node.value,
            delimiters: node.delimiters ?? 1,
            style: node.mathStyle ?? 'dollar',
          },
          undefined,
          withoutCode(marks),
        ),
      );
      return;
    case 'html':
      out.push(rawInline(node.value, htmlImagePreview(node.value), marks));
      return;
    case 'linkReference': {
      const def = ctx.definitions.get(node.identifier);
      const preview: RawPreview | null = def
        ? { kind: 'link', href: def.url, title: def.title, text: plainText(node) }
        : null;
      out.push(rawInline(inlineSource(node, ctx), preview, marks));
      return;
    }
    case 'imageReference': {
      const def = ctx.definitions.get(node.identifier);
      const preview: RawPreview | null = def
        ? { kind: 'image', src: def.url, title: def.title, alt: node.alt ?? '' }
        : null;
      out.push(rawInline(inlineSource(node, ctx), preview, marks));
      return;
    }
    case 'footnoteReference':
      out.push(
        rawInline(
          inlineSource(node, ctx),
          {
            kind: 'footnote',
            label: node.label ?? node.identifier,
            number: ctx.footnotes.get(node.identifier) ?? null,
          },
          marks,
        ),
      );
      return;
    default:
      out.push(rawInline(inlineSource(node as Nodes, ctx), null, marks));
  }
}
