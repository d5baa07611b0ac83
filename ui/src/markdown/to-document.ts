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
import { recordSource, sourceInfo, type InlineRun } from './source-map';

export interface Definition {
  url: string;
  title: string | null;
}

/** What references resolve to: the first top-level link definition of each identifier, and the number of
 *  each footnote (the order of the first top-level definitions). */
export interface References {
  definitions: Map<string, Definition>;
  footnotes: Map<string, number>;
}

interface Context extends References {
  body: string;
}

const FENCE_CALLOUT_NAMES = new Set(['info', 'tip', 'warning', 'danger', 'note', 'success']);
const LIST_ITEM_CHILDREN = new Set(['paragraph', 'heading', 'list']);

/** Raised inside the mapping when a list cannot be represented; the list then stays raw. */
class Unrepresentable extends Error {}

// The document last built for a baseline: opening a text builds the baseline and then the editor's
// document from the same body, which then shares the baseline's block nodes (nodes are immutable).
// It is held through the baseline it was built for: once the document that read the text is closed,
// its tree (with every part parsed since, for a long text) is not kept alive by this cache.
interface Remembered {
  body: string;
  doc: PMNode;
}
let remembered: WeakRef<Remembered> | null = null;
const rememberedFor = new WeakMap<object, Remembered>();

/** Remembers the document built from `body` while `owner` (its baseline) lives, for the next
 *  `markdownToDocument` of the same text. */
export function rememberDocument(body: string, doc: PMNode, owner: object): void {
  const entry = { body, doc };
  rememberedFor.set(owner, entry);
  remembered = new WeakRef(entry);
}

/** Builds the editor document of a body. Throws when the text cannot be turned into a document. */
export function markdownToDocument(body: string): PMNode {
  const last = remembered?.deref();
  if (last && last.body === body) return last.doc;
  return treeToDocument(parseMarkdownTree(body), body);
}

/** Builds the editor document from a tree that `parseMarkdownTree` made of `body`. `references`: those
 *  of the whole text when the tree holds only part of it (else they are read from the tree). */
export function treeToDocument(tree: Root, body: string, references?: References): PMNode {
  const ctx: Context = { body, ...(references ?? treeReferences(tree)) };
  const doc = schema.node('doc', null, blocks(tree.children, ctx, true));
  doc.check();
  return doc;
}

/** The references of a whole text's tree. */
export function treeReferences(tree: Root): References {
  const refs: References = { definitions: new Map(), footnotes: new Map() };
  for (const node of tree.children) {
    if (node.type === 'definition' && !refs.definitions.has(node.identifier)) {
      refs.definitions.set(node.identifier, { url: node.url, title: node.title ?? null });
    } else if (node.type === 'footnoteDefinition' && !refs.footnotes.has(node.identifier)) {
      refs.footnotes.set(node.identifier, refs.footnotes.size + 1);
    }
  }
  return refs;
}

function blocks(children: RootContent[], ctx: Context, topLevel: boolean): PMNode[] {
  const grouped = topLevel ? children : groupDetails(children);
  const out = grouped.map((child) => located(block(child, ctx, topLevel), child));
  return out.length ? out : [schema.node('paragraph')];
}

/** Remembers where a node built from `from` came from (when `from` has offsets and nothing else did). */
function located<T extends PMNode>(node: T, from: Nodes): T {
  const start = from.position?.start.offset;
  const end = from.position?.end.offset;
  if (start !== undefined && end !== undefined && !sourceInfo(node))
    recordSource(node, { start, end });
  return node;
}

/** A text block with the runs of its inline content. */
function textBlock(
  type: 'paragraph' | 'heading',
  attrs: Record<string, unknown> | null,
  node:
    Paragraph | Extract<RootContent, { type: 'heading' }> | Extract<Nodes, { type: 'tableCell' }>,
  ctx: Context,
): PMNode {
  const runs: InlineRun[] = [];
  const content = inlines(node.children, ctx, [], runs);
  const built = schema.node(type, attrs, content);
  const start = node.position?.start.offset;
  const end = node.position?.end.offset;
  if (start !== undefined && end !== undefined) {
    const size = runs.reduce((n, r) => n + r.size, 0);
    const usable = !runs.some((r) => r.start < 0) && size === built.content.size;
    recordSource(built, { start, end, runs: usable ? runs : null });
  }
  return built;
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
      return textBlock('paragraph', null, node, ctx);
    }
    case 'heading':
      return textBlock('heading', { level: node.depth }, node, ctx);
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
  // What follows the marker line starts after that line's break and the next line's quote prefix.
  const restStart = afterMarkerLine(text, marker.length, ctx.body);
  const moved = (n: Nodes) =>
    restStart === null || !n.position
      ? { position: undefined }
      : { position: { start: { ...n.position.start, offset: restStart }, end: n.position.end } };
  const firstChildren = rest
    ? [{ ...text, value: rest, ...moved(text) }, ...first.children.slice(1)]
    : first.children.slice(1);
  const children = firstChildren.length
    ? [
        { ...first, children: firstChildren, ...moved(first) } as Paragraph,
        ...node.children.slice(1),
      ]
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

function afterMarkerLine(text: Text, markerLength: number, body: string): number | null {
  const start = text.position?.start.offset;
  if (start === undefined) return null;
  const marker = text.value.slice(0, markerLength);
  if (!marker.endsWith('\n')) return null;
  const lineEnd = body.indexOf('\n', start);
  if (lineEnd < 0 || body.slice(start, lineEnd).replace(/\r$/, '') !== marker.slice(0, -1))
    return null;
  const prefix = /^[ \t]*(?:>[ \t]?)?/.exec(body.slice(lineEnd + 1, lineEnd + 12))![0];
  return lineEnd + 1 + prefix.length;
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
  const items = node.children.map((item) => located(listItem(item as ListItem, ctx), item));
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
    located(child.type === 'list' ? list(child, ctx) : block(child, ctx, false), child),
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
    located(
      schema.node(
        'tableRow',
        null,
        row.children.map((cell, c) =>
          located(
            schema.node(r === 0 ? 'tableHeader' : 'tableCell', { align: align[c] ?? null }, [
              textBlock('paragraph', null, cell, ctx),
            ]),
            cell,
          ),
        ),
      ),
      row,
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
function pairTags(
  children: PhrasingContent[],
): { extra: Mark[][]; tags: Set<number>; ranges: { from: number; to: number }[] } | null {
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
  return { extra, tags, ranges };
}

// `runs` collects one run per child (a run starting at -1 when a child has no offsets); underline and font
// tag pairs become one run from the opening to the closing tag.
function inlines(
  children: PhrasingContent[],
  ctx: Context,
  marks: readonly Mark[],
  runs?: InlineRun[],
): PMNode[] {
  const out: PMNode[] = [];
  const paired = pairTags(children);
  children.forEach((child, i) => {
    const before = out.length;
    const childRuns: InlineRun[] | undefined = runs && [];
    if (!paired?.tags.has(i)) {
      let own = marks;
      for (const mark of paired?.extra[i] ?? []) own = addMark(own, mark);
      inline(child, ctx, own, out, childRuns);
    }
    if (runs) runs.push(runOf(child, out, before, childRuns!));
  });
  if (runs && paired) mergePairedRuns(runs, paired.ranges);
  return out;
}

function runOf(
  child: PhrasingContent,
  out: PMNode[],
  before: number,
  children: InlineRun[],
): InlineRun {
  let size = 0;
  for (let k = before; k < out.length; k++) size += out[k].nodeSize;
  const start = child.position?.start.offset ?? -1;
  const end = child.position?.end.offset ?? -1;
  if (start < 0 || end < 0) return { start: -1, end: -1, size, kind: 'atom' };
  if (child.type === 'text') return { start, end, size, kind: 'text', value: child.value };
  const markName =
    child.type === 'emphasis'
      ? 'em'
      : child.type === 'strong'
        ? 'strong'
        : child.type === 'delete'
          ? 'strike'
          : child.type === 'link'
            ? 'link'
            : null;
  const content = children.length > 0 && !children.some((c) => c.start < 0);
  if (markName && content && size > 0) {
    const mark =
      markName === 'link'
        ? schema.mark('link', {
            href: (child as { url: string }).url,
            title: (child as { title?: string | null }).title ?? null,
          })
        : schema.mark(markName);
    return { start, end, size, kind: 'mark', mark, children };
  }
  return { start, end, size, kind: 'atom' };
}

function mergePairedRuns(runs: InlineRun[], ranges: { from: number; to: number }[]): void {
  const outer = [...ranges]
    .sort((a, b) => a.from - b.from || b.to - a.to)
    .filter((r, i, all) => !all.slice(0, i).some((o) => o.from <= r.from && o.to >= r.to));
  for (const { from, to } of outer.reverse()) {
    const group = runs.slice(from, to + 1);
    const broken = group.some((r) => r.start < 0);
    runs.splice(from, to - from + 1, {
      start: broken ? -1 : group[0].start,
      end: broken ? -1 : group[group.length - 1].end,
      size: group.reduce((n, r) => n + r.size, 0),
      kind: 'atom',
    });
  }
}

function inline(
  node: PhrasingContent,
  ctx: Context,
  marks: readonly Mark[],
  out: PMNode[],
  runs?: InlineRun[],
): void {
  switch (node.type) {
    case 'text':
      if (node.value) out.push(schema.text(node.value, marks));
      return;
    case 'inlineCode': {
      if (!node.value) return;
      out.push(schema.text(node.value, addMark(marks, schema.mark('code'))));
      return;
    }
    case 'emphasis':
    case 'strong':
    case 'delete': {
      const name = node.type === 'emphasis' ? 'em' : node.type === 'strong' ? 'strong' : 'strike';
      out.push(...inlines(node.children, ctx, addMark(marks, schema.mark(name)), runs));
      return;
    }
    case 'link': {
      const content = inlines(
        node.children,
        ctx,
        addMark(marks, schema.mark('link', { href: node.url, title: node.title ?? null })),
        runs,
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
