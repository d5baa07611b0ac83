// The HTML allowlist: decides which raw HTML is rendered and rewrites it into a safe form.
// Anything malformed, unknown or unbalanced is refused as a whole (null) and shown as source.
import { foldedAddress, isAllowedLinkAddress, isExternalLinkAddress } from '../render/safe-link';
import { sanitizeStyle } from './css';
import { escapeHtml } from './html-escape';
import { tokenizeHtml, type HtmlAttribute } from './html-tokens';
import type { SanitizeMode, SanitizeOptions } from './types';

const MODEL_VIEWER_LIMIT = 96 * 1024 * 1024;
const DATA_IMAGE_LIMIT = 32 * 1024 * 1024;
const DEFAULT_LIMIT = 200_000;
const MODEL_DATA_LIMIT = 90_000_000;
const MAX_ATTRIBUTE_LENGTH = 500;

const INLINE_ELEMENTS = [
  'a',
  'abbr',
  'b',
  'bdi',
  'bdo',
  'br',
  'cite',
  'code',
  'del',
  'dfn',
  'em',
  'i',
  'img',
  'ins',
  'kbd',
  'mark',
  'q',
  's',
  'samp',
  'small',
  'span',
  'strong',
  'sub',
  'sup',
  'time',
  'u',
  'var',
  'wbr',
];
const BLOCK_ELEMENTS = [
  'address',
  'article',
  'aside',
  'blockquote',
  'caption',
  'dd',
  'details',
  'div',
  'dl',
  'dt',
  'figcaption',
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
  'main',
  'nav',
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
];
const INLINE_SET = new Set(INLINE_ELEMENTS);
const BLOCK_SET = new Set([...INLINE_ELEMENTS, ...BLOCK_ELEMENTS]);
const VOID_ELEMENTS = new Set(['br', 'hr', 'img', 'wbr']);

const GLOBAL_ATTRIBUTES = new Set(['style', 'title', 'dir', 'lang']);
const MODEL_BOOLEANS = [
  'camera-controls',
  'auto-rotate',
  'autoplay',
  'disable-zoom',
  'disable-pan',
  'disable-tap',
];
const ELEMENT_ATTRIBUTES: Record<string, Set<string>> = {
  a: new Set(['href', 'title']),
  img: new Set(['src', 'alt', 'title', 'width', 'height']),
  ol: new Set(['start']),
  li: new Set(['value']),
  td: new Set(['colspan', 'rowspan']),
  th: new Set(['colspan', 'rowspan']),
  details: new Set(['open']),
  time: new Set(['datetime']),
  'model-viewer': new Set([
    'src',
    'alt',
    'width',
    'height',
    ...MODEL_BOOLEANS,
    'camera-orbit',
    'camera-target',
    'field-of-view',
    'min-camera-orbit',
    'max-camera-orbit',
    'min-field-of-view',
    'max-field-of-view',
    'shadow-intensity',
    'shadow-softness',
    'exposure',
    'tone-mapping',
    'auto-rotate-delay',
    'rotation-per-second',
    'interpolation-decay',
    'scale',
    'touch-action',
    'interaction-prompt',
    'reveal',
    'loading',
    'animation-name',
  ]),
};
const BARE_ATTRIBUTES = new Set([
  ...MODEL_BOOLEANS.map((n) => `model-viewer ${n}`),
  'details open',
]);

const VALUE_RULES: Record<string, RegExp> = {
  dir: /^(?:ltr|rtl|auto)$/i,
  lang: /^[A-Za-z0-9-]{1,35}$/,
  width: /^\d+(?:\.\d+)?(?:px|%)?$/,
  height: /^\d+(?:\.\d+)?(?:px|%)?$/,
  colspan: /^\d{1,4}$/,
  rowspan: /^\d{1,4}$/,
  start: /^-?\d{1,9}$/,
  value: /^-?\d{1,9}$/,
  datetime: /^[A-Za-z0-9:.+ -]{1,100}$/,
};
const IMAGE_DATA_TYPES = new Set([
  'image/png',
  'image/jpeg',
  'image/jpg',
  'image/gif',
  'image/webp',
  'image/avif',
  'image/svg+xml',
]);
// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u001f\u007f]/;
// eslint-disable-next-line no-control-regex
const CONTROL_EXCEPT_WHITESPACE = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/;

/**
 * The scheme of a URL in lower case, or null for a relative reference. It is
 * read as a browser would, with every control and space character removed,
 * so that "\u180Ejavascript:" or "java script:" is not taken for a path.
 */
function schemeOf(url: string): string | null {
  const folded = foldedAddress(url);
  const colon = folded.indexOf(':');
  if (colon < 0) return null;
  const head = folded.slice(0, colon);
  return /^[a-z][a-z0-9+.-]*$/.test(head) ? head : null;
}

function stripBackticks(value: string): string {
  const t = value.trim();
  return t.length >= 2 && t.startsWith('`') && t.endsWith('`') ? t.slice(1, -1).trim() : t;
}

function safeHref(value: string): string | null {
  const href = value.trim();
  if (href === '' || CONTROL.test(href)) return null;
  return isAllowedLinkAddress(href) ? href : null;
}

function safeImageSource(value: string): string | null {
  const src = stripBackticks(value);
  if (src === '' || CONTROL.test(src)) return null;
  const scheme = schemeOf(src);
  if (scheme === 'data') {
    const type = /^data:([^;,]*)/i.exec(src)![1].trim().toLowerCase();
    return IMAGE_DATA_TYPES.has(type) ? src : null;
  }
  return scheme === null || ['http', 'https', 'file'].includes(scheme) ? src : null;
}

function safeModelSource(value: string): string | null {
  const src = stripBackticks(value);
  if (src === '' || CONTROL_EXCEPT_WHITESPACE.test(src)) return null;
  const scheme = schemeOf(src);
  if (scheme === 'data') {
    const prefix = 'data:model/gltf-binary;base64,';
    if (src.length > MODEL_DATA_LIMIT || !src.toLowerCase().startsWith(prefix)) return null;
    return /^[A-Za-z0-9+/=\s]*$/.test(src.slice(prefix.length)) ? src : null;
  }
  if (/[\r\n\t]/.test(src)) return null;
  if (scheme === null || scheme === 'file') return src;
  return /^[A-Za-z]:[\\/]/.test(src) ? src : null;
}

function sizeLimit(html: string, allowModelViewer: boolean): number {
  if (allowModelViewer && html.includes('<model-viewer')) return MODEL_VIEWER_LIMIT;
  // Only chooses the limit; the fragment itself is read by the tokenizer below.
  if (/<img\b[^>]*?\ssrc\s*=\s*["']?\s*`?data:image\//i.test(html.slice(0, DATA_IMAGE_LIMIT + 1))) {
    return DATA_IMAGE_LIMIT;
  }
  return DEFAULT_LIMIT;
}

function writeStartTag(name: string, attrs: HtmlAttribute[], options: SanitizeOptions): string {
  const out: string[] = [];
  const seen = new Set<string>();
  const allowed = ELEMENT_ATTRIBUTES[name];
  let external = false;
  let image = false;
  for (const { name: attr, value } of attrs) {
    if (seen.has(attr)) continue;
    seen.add(attr);
    if (attr.startsWith('on')) continue;
    if (!GLOBAL_ATTRIBUTES.has(attr) && !allowed?.has(attr)) continue;
    let kept: string | null = value;
    if (BARE_ATTRIBUTES.has(`${name} ${attr}`)) {
      out.push(attr);
      continue;
    }
    if (attr === 'style') {
      kept = sanitizeStyle(value) || null;
    } else if (name === 'a' && attr === 'href') {
      kept = safeHref(value);
      external = kept !== null && isExternalLinkAddress(kept);
    } else if (name === 'img' && attr === 'src') {
      kept = safeImageSource(value);
      if (kept !== null) {
        options.onImage?.(kept);
        kept = options.imageUrl ? options.imageUrl(kept) : kept;
        image = true;
      }
    } else if (name === 'model-viewer' && attr === 'src') {
      kept = safeModelSource(value);
      if (kept !== null && options.modelUrl) kept = options.modelUrl(kept);
    } else if (VALUE_RULES[attr]) {
      kept = VALUE_RULES[attr].test(value.trim()) ? value.trim() : null;
    } else if (value.length > MAX_ATTRIBUTE_LENGTH || CONTROL_EXCEPT_WHITESPACE.test(value)) {
      kept = null;
    }
    if (kept !== null) out.push(`${attr}="${escapeHtml(kept)}"`);
  }
  if (external) out.push('target="_blank"', 'rel="noopener noreferrer"');
  if (image) out.push('referrerpolicy="no-referrer"');
  return out.length ? `<${name} ${out.join(' ')}>` : `<${name}>`;
}

/**
 * Returns `html` rewritten into its safe form, or null when it must not be rendered: too large,
 * malformed, unbalanced, without any tag, or using an element outside the allowlist of `mode`.
 */
export function sanitizeHtml(
  html: string,
  mode: SanitizeMode,
  options: SanitizeOptions = {},
): string | null {
  const allowModelViewer = options.allowModelViewer ?? true;
  if (html.length > sizeLimit(html, allowModelViewer)) return null;
  const allowed = mode === 'block' ? BLOCK_SET : INLINE_SET;
  const { tokens, error } = tokenizeHtml(html);
  if (error) return null;
  const open: string[] = [];
  const out: string[] = [];
  let sawTag = false;
  for (const token of tokens) {
    switch (token.kind) {
      case 'text':
        out.push(html.slice(token.start, token.end));
        break;
      case 'comment':
        break;
      case 'doctype':
        return null;
      case 'start': {
        const name = token.name;
        const ok =
          allowed.has(name) || (name === 'model-viewer' && mode === 'block' && allowModelViewer);
        if (!ok) return null;
        if (!VOID_ELEMENTS.has(name)) {
          if (token.selfClosing) return null;
          open.push(name);
        }
        sawTag = true;
        out.push(writeStartTag(name, token.attrs, options));
        break;
      }
      case 'end':
        if (open.length === 0 || open[open.length - 1] !== token.name) return null;
        open.pop();
        sawTag = true;
        out.push(`</${token.name}>`);
        break;
    }
  }
  if (!sawTag || open.length) return null;
  return out.join('');
}
