import { isModelViewerElement, pairInlineTags, sanitizeHtml } from '../markdown/index';
import { calloutDisplayName, calloutIcon, matchQuoteCalloutMarker } from './callout-kinds';
import { escapeHtml } from '../markdown/html-escape';
import { footnoteSlug } from './footnote-slug';
import { HeadingIds } from './heading-ids';
import {
  DEFAULT_DIAGRAM_LANGS,
  DEFAULT_MATH_LANGS,
  documentTexts,
  resolveRenderers,
  type HtmlRenderers,
  type RenderedHeading,
  type RenderHtmlOptions,
  type RenderHtmlResult,
} from './render-options';
import type { Translate } from '../settings/translate';
import { isAllowedLinkAddress } from './safe-link';
import { plainText } from '../markdown/plain-text';
import { stringField, walkTree, type TreeNode } from './tree';

interface Definition {
  url: string;
  title: string | null;
}

/**
 * Renders a Markdown syntax tree to one self-contained HTML fragment with
 * the program's "md-" classes. Never throws on a well-formed tree; every
 * renderer that declines or fails falls back to showing the source.
 */
export function renderHtml(tree: TreeNode, options: RenderHtmlOptions = {}): RenderHtmlResult {
  return new HtmlRenderer(tree, options).run();
}

class HtmlRenderer {
  private readonly renderers: HtmlRenderers;
  private readonly mathLangs: Set<string>;
  private readonly diagramLangs: Set<string>;
  private readonly definitions = new Map<string, Definition>();
  private readonly footnoteDefinitions: TreeNode[] = [];
  private readonly footnoteNumbers = new Map<string, number>();
  private readonly headings: RenderedHeading[] = [];
  private readonly ids = new HeadingIds();
  private readonly t: Translate;

  constructor(
    private readonly tree: TreeNode,
    private readonly options: RenderHtmlOptions,
  ) {
    this.renderers = resolveRenderers(options.renderers);
    this.t = options.translate ?? documentTexts;
    this.mathLangs = new Set((options.mathLangs ?? DEFAULT_MATH_LANGS).map((l) => l.toLowerCase()));
    this.diagramLangs = new Set(
      (options.diagramLangs ?? DEFAULT_DIAGRAM_LANGS).map((l) => l.toLowerCase()),
    );
  }

  run(): RenderHtmlResult {
    walkTree(this.tree, (node) => {
      if (node.type === 'definition') {
        const id = identifierOf(node);
        if (!this.definitions.has(id)) {
          this.definitions.set(id, {
            url: stringField(node, 'url') ?? '',
            title: stringField(node, 'title'),
          });
        }
      } else if (node.type === 'footnoteDefinition') {
        this.footnoteDefinitions.push(node);
      }
    });
    const body = this.blocks(this.tree.children ?? []);
    const footnotes = this.footnoteSection();
    return { html: this.tableOfContents() + body + footnotes, headings: this.headings };
  }

  // ---- blocks ----

  private blocks(nodes: TreeNode[]): string {
    let out = '';
    for (const node of nodes) out += this.block(node);
    return out;
  }

  private block(node: TreeNode): string {
    switch (node.type) {
      case 'paragraph':
        return this.paragraph(node);
      case 'heading':
        return this.heading(node);
      case 'blockquote':
        return this.blockquote(node);
      case 'containerDirective': {
        const name = stringField(node, 'name') || 'info';
        return `<div class="md-callout md-callout-${escapeHtml(name)}">${this.blocks(node.children ?? [])}</div>`;
      }
      case 'detailsBlock':
        return this.details(node);
      case 'list':
        return this.list(node);
      case 'table':
        return this.table(node);
      case 'code':
        return this.code(node);
      case 'math':
        return this.displayMath(node);
      case 'thematicBreak':
        return '<hr>';
      case 'html':
        return this.htmlBlock(node.value ?? '');
      case 'footnoteDefinition':
      case 'definition':
        return '';
      default:
        return `<div class="md-unsupported">${escapeHtml(plainText(node))}</div>`;
    }
  }

  private paragraph(node: TreeNode): string {
    const children = node.children ?? [];
    if (this.options.modelViewer && children.every((c) => c.type === 'html' || c.type === 'text')) {
      const joined = children.map((c) => c.value ?? '').join('');
      if (isModelViewerElement(joined)) return this.htmlBlock(joined);
    }
    return `<p>${this.inlines(children)}</p>`;
  }

  private heading(node: TreeNode): string {
    const depth = clampDepth(node.depth);
    const text = plainText(node);
    const id = this.ids.take(text);
    this.headings.push({ depth, text, id });
    return `<h${depth} id="${escapeHtml(id)}">${this.inlines(node.children ?? [])}</h${depth}>`;
  }

  private blockquote(node: TreeNode): string {
    const callout = this.quoteCallout(node);
    if (callout !== null) return callout;
    return `<blockquote>${this.blocks(node.children ?? [])}</blockquote>`;
  }

  private quoteCallout(node: TreeNode): string | null {
    const children = node.children ?? [];
    const first = children[0];
    const firstInline = first?.type === 'paragraph' ? first.children?.[0] : undefined;
    if (!firstInline || firstInline.type !== 'text') return null;
    const marker = matchQuoteCalloutMarker(firstInline.value ?? '');
    if (!marker) return null;

    const rest = (firstInline.value ?? '').slice(marker.length);
    const inlines =
      rest === ''
        ? first.children!.slice(1)
        : [{ ...firstInline, value: rest }, ...first.children!.slice(1)];
    const content =
      inlines.length === 0
        ? children.slice(1)
        : [{ ...first, children: inlines }, ...children.slice(1)];

    const name = marker.name;
    const title = escapeHtml(marker.title ?? calloutDisplayName(name));
    const head = `<span class="md-callout-icon">${calloutIcon(name)}</span><span class="md-callout-title">${title}</span>`;
    const body = `<div class="md-callout-body">${this.blocks(content)}</div>`;
    const classes = `md-callout md-callout-quote md-callout-${escapeHtml(name)}`;
    if (marker.fold === 'none') {
      return `<div class="${classes}"><div class="md-callout-head">${head}</div>${body}</div>`;
    }
    const open = marker.fold === 'open' ? ' open' : '';
    return `<details class="${classes}"${open}><summary class="md-callout-head">${head}</summary>${body}</details>`;
  }

  private details(node: TreeNode): string {
    const summaryText = stringField(node, 'summary') ?? '';
    const summary = sanitizeHtml(summaryText, 'inline', {}) ?? escapeHtml(summaryText);
    const open = node.open === true ? ' open' : '';
    return (
      `<details class="md-details"${open}><summary class="md-details-summary">${summary}</summary>` +
      `<div class="md-details-body">${this.blocks(node.children ?? [])}</div></details>`
    );
  }

  private list(node: TreeNode): string {
    const items = node.children ?? [];
    const ordered = node.ordered === true;
    const tag = ordered ? 'ol' : 'ul';
    const start = typeof node.start === 'number' ? node.start : 1;
    const startAttr = ordered && start !== 1 ? ` start="${start}"` : '';
    const isTask = (item: TreeNode) => typeof item.checked === 'boolean';
    const classAttr = items.some(isTask) ? ' class="md-task-list"' : '';
    let out = `<${tag}${startAttr}${classAttr}>`;
    for (const item of items) {
      const inner = this.blocks(item.children ?? []);
      if (!isTask(item)) {
        out += `<li>${inner}</li>`;
        continue;
      }
      const box = `<input type="checkbox" disabled${item.checked ? ' checked' : ''}>`;
      const cut = inner.indexOf('>');
      const content = cut < 0 ? box : `${inner.slice(0, cut + 1)}${box} ${inner.slice(cut + 1)}`;
      out += `<li class="md-task-item">${content}</li>`;
    }
    return `${out}</${tag}>`;
  }

  private table(node: TreeNode): string {
    const rows = node.children ?? [];
    const align = Array.isArray(node.align) ? (node.align as unknown[]) : [];
    const row = (r: TreeNode, cellTag: 'th' | 'td') =>
      '<tr>' +
      (r.children ?? [])
        .map((cell, i) => {
          const alignAttr = align[i] === 'right' ? ' align="right"' : '';
          return `<${cellTag}${alignAttr}>${this.inlines(cell.children ?? [])}</${cellTag}>`;
        })
        .join('') +
      '</tr>';
    const head = rows.length > 0 ? row(rows[0], 'th') : '';
    const body = rows
      .slice(1)
      .map((r) => row(r, 'td'))
      .join('');
    return `<table class="md-table"><thead>${head}</thead><tbody>${body}</tbody></table>`;
  }

  private code(node: TreeNode): string {
    const value = node.value ?? '';
    const lang = (stringField(node, 'lang') ?? '').toLowerCase();
    const meta = stringField(node, 'meta');
    const langAttr = escapeHtml(lang);
    if (lang !== '' && this.mathLangs.has(lang)) {
      const math = this.renderers.math(value, true);
      if (math !== null) return `<div class="md-math md-math-block">${math}</div>`;
      return `<pre class="md-code-block"><code class="language-${langAttr}">${escapeHtml(value)}</code></pre>`;
    }
    if (lang !== '' && this.diagramLangs.has(lang)) {
      const diagram = this.renderers.diagram(value, lang, meta);
      if (diagram !== null)
        return `<figure class="md-diagram" data-lang="${langAttr}">${diagram}</figure>`;
      return `<pre class="md-code-block md-diagram-fallback" data-lang="${langAttr}"><code>${escapeHtml(value)}</code></pre>`;
    }
    if (lang === '') return `<pre class="md-code-block"><code>${escapeHtml(value)}</code></pre>`;
    const highlighted = this.renderers.code(value, lang);
    return `<pre class="md-code-block"><code class="language-${langAttr}">${highlighted ?? escapeHtml(value)}</code></pre>`;
  }

  private displayMath(node: TreeNode): string {
    const value = node.value ?? '';
    const math = this.renderers.math(value, true);
    if (math !== null) return `<div class="md-math md-math-block">${math}</div>`;
    const style = mathStyleOf(node);
    const source =
      style === 'bracket'
        ? `\\[${value}\\]`
        : style === 'paren'
          ? `\\(${value}\\)`
          : `$$${value}$$`;
    return `<pre class="md-math-source"><code>${escapeHtml(source)}</code></pre>`;
  }

  private htmlBlock(source: string): string {
    const viewer = this.options.modelViewer;
    const safe = sanitizeHtml(source, 'block', {
      imageUrl: (url: string) => this.renderers.image(url),
      allowModelViewer: Boolean(viewer),
      ...(viewer ? { modelUrl: (url: string) => viewer.src(url) } : {}),
    });
    if (safe !== null) return safe;
    return `<div class="md-raw"><pre><code>${escapeHtml(source)}</code></pre></div>`;
  }

  // ---- inlines ----

  private inlines(nodes: TreeNode[]): string {
    const pairs = pairInlineTags(nodes);
    let out = '';
    nodes.forEach((node, index) => {
      const role = pairs?.get(index);
      if (!role) {
        out += this.inline(node);
      } else if (role.kind === 'open-u') {
        out += '<u>';
      } else if (role.kind === 'close-u') {
        out += '</u>';
      } else if (role.kind === 'open-font') {
        out += role.css === '' ? '<span>' : `<span style="${escapeHtml(role.css)}">`;
      } else {
        out += '</span>';
      }
    });
    return out;
  }

  private inline(node: TreeNode): string {
    const children = node.children ?? [];
    switch (node.type) {
      case 'text':
        return escapeHtml(node.value ?? '');
      case 'strong':
        return `<strong>${this.inlines(children)}</strong>`;
      case 'emphasis':
        return `<em>${this.inlines(children)}</em>`;
      case 'delete':
        return `<del>${this.inlines(children)}</del>`;
      case 'inlineCode':
        return `<code>${escapeHtml(node.value ?? '')}</code>`;
      case 'break':
        return '<br>';
      case 'link':
        return this.link(stringField(node, 'url') ?? '', stringField(node, 'title'), children);
      case 'image':
        return this.image(
          stringField(node, 'url') ?? '',
          stringField(node, 'alt') ?? '',
          stringField(node, 'title'),
        );
      case 'linkReference': {
        const def = this.definitions.get(identifierOf(node));
        if (!def) return `<span class="md-broken-ref">${this.inlines(children)}</span>`;
        return this.link(def.url, def.title, children);
      }
      case 'imageReference': {
        const def = this.definitions.get(identifierOf(node));
        const alt = stringField(node, 'alt') ?? '';
        if (!def) return `<span class="md-broken-ref">${escapeHtml(alt)}</span>`;
        return this.image(def.url, alt, def.title);
      }
      case 'inlineMath':
        return this.inlineMath(node);
      case 'footnoteReference':
        return this.footnoteReference(node);
      case 'html':
        return this.inlineHtml(node.value ?? '');
      case 'definition':
      case 'footnoteDefinition':
        return '';
      default:
        return escapeHtml(plainText(node));
    }
  }

  private link(url: string, title: string | null, children: TreeNode[]): string {
    const mapped = this.renderers.link(url);
    const href = isAllowedLinkAddress(url) && isAllowedLinkAddress(mapped) ? mapped : '#';
    const titleAttr = title !== null ? ` title="${escapeHtml(title)}"` : '';
    return (
      `<a href="${escapeHtml(href)}"${titleAttr} target="_blank" rel="noopener noreferrer">` +
      `${this.inlines(children)}</a>`
    );
  }

  private image(url: string, alt: string, title: string | null): string {
    const titleAttr = title !== null ? ` title="${escapeHtml(title)}"` : '';
    return (
      `<img src="${escapeHtml(this.renderers.image(url))}" alt="${escapeHtml(alt)}" ` +
      `referrerpolicy="no-referrer"${titleAttr}>`
    );
  }

  private inlineMath(node: TreeNode): string {
    const value = node.value ?? '';
    const style = mathStyleOf(node);
    const delimiters = typeof node.delimiters === 'number' ? node.delimiters : 1;
    const display = delimiters >= 2 || style === 'bracket';
    const math = this.renderers.math(value, display);
    if (math !== null) return `<span class="md-math">${math}</span>`;
    let source: string;
    if (style === 'paren') source = `\\(${value}\\)`;
    else if (style === 'bracket') source = `\\[${value}\\]`;
    else {
      const fence = '$'.repeat(Math.max(1, delimiters));
      source = fence + value + fence;
    }
    return `<code class="md-math-source">${escapeHtml(source)}</code>`;
  }

  private inlineHtml(source: string): string {
    const trimmed = source.trim();
    if (trimmed === '<u>' || trimmed === '</u>') return trimmed;
    const safe = sanitizeHtml(source, 'inline', {
      imageUrl: (url: string) => this.renderers.image(url),
      allowModelViewer: false,
    });
    return safe ?? escapeHtml(source);
  }

  // ---- footnotes ----

  private footnoteReference(node: TreeNode): string {
    const id = identifierOf(node);
    let number = this.footnoteNumbers.get(id);
    if (number === undefined) {
      number = this.footnoteNumbers.size + 1;
      this.footnoteNumbers.set(id, number);
    }
    const slug = escapeHtml(footnoteSlug(id));
    return `<sup class="md-footnote-ref" id="fnref-${slug}"><a href="#fn-${slug}">[${number}]</a></sup>`;
  }

  private footnoteSection(): string {
    if (this.footnoteNumbers.size === 0 && this.footnoteDefinitions.length === 0) return '';
    const definitionOf = new Map<string, TreeNode>();
    for (const def of this.footnoteDefinitions) {
      const id = identifierOf(def);
      if (!definitionOf.has(id)) definitionOf.set(id, def);
    }
    // Rendering a footnote may reference further footnotes, which then join
    // the numbered list; walk it until it stops growing.
    let items = '';
    const listed = new Set<string>();
    const emit = (id: string, number: number, referenced: boolean) => {
      listed.add(id);
      const slug = escapeHtml(footnoteSlug(id));
      const back = referenced ? `<a class="md-footnote-backref" href="#fnref-${slug}">↩</a>` : '';
      items += `<li id="fn-${slug}" data-number="${number}">${this.footnoteBody(definitionOf.get(id), back)}</li>`;
    };
    for (let done = 0; done < this.footnoteNumbers.size; done++) {
      const [id, number] = [...this.footnoteNumbers.entries()][done];
      emit(id, number, true);
    }
    let next = this.footnoteNumbers.size;
    for (const [id] of definitionOf) {
      if (listed.has(id) || this.footnoteNumbers.has(id)) continue;
      emit(id, ++next, false);
    }
    return `<section class="md-footnotes"><h2 class="md-footnotes-title">${escapeHtml(this.t('export.footnotesTitle'))}</h2><ol>${items}</ol></section>`;
  }

  private footnoteBody(def: TreeNode | undefined, back: string): string {
    const blocks = def?.children ?? [];
    if (blocks.length === 0) return `<p>${back}</p>`;
    if (blocks.length === 1 && blocks[0].type === 'paragraph') {
      return `<p>${this.inlines(blocks[0].children ?? [])}${back}</p>`;
    }
    // Several blocks cannot sit inside one paragraph: the back link joins the
    // last paragraph, or gets its own.
    const html = this.blocks(blocks);
    if (back === '') return html;
    if (blocks[blocks.length - 1].type === 'paragraph' && html.endsWith('</p>')) {
      return html.slice(0, -4) + back + '</p>';
    }
    return `${html}<p>${back}</p>`;
  }

  // ---- table of contents ----

  private tableOfContents(): string {
    if (!this.options.toc || this.headings.length === 0) return '';
    const items = this.headings
      .map((h) => {
        const text = h.text.trim() === '' ? this.t('export.untitledHeading') : h.text;
        return `<li class="md-toc-${h.depth}"><a href="#${escapeHtml(h.id)}">${escapeHtml(text)}</a></li>`;
      })
      .join('');
    return `<nav class="md-toc"><ul>${items}</ul></nav>`;
  }
}

function identifierOf(node: TreeNode): string {
  return (stringField(node, 'identifier') ?? stringField(node, 'label') ?? '').toLowerCase();
}

function clampDepth(depth: unknown): number {
  const n = typeof depth === 'number' ? Math.trunc(depth) : 1;
  return Math.min(6, Math.max(1, n));
}

function mathStyleOf(node: TreeNode): string {
  const data = node.data as Record<string, unknown> | undefined;
  const style = node.mathStyle ?? node.style ?? data?.mathStyle ?? data?.style;
  return typeof style === 'string' ? style : 'dollar';
}
