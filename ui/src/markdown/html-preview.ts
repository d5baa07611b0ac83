// What raw HTML can show in the editor: a lone image tag, or the allowlisted HTML of a block; and the
// reading of `<font>` tags into CSS.
import { cssValueOk, sanitizeStyle } from './css';
import { readSingleTag, tokenizeHtml } from './html-tokens';
import { sanitizeHtml } from './sanitize';
import type { RawPreview } from './types';

const FONT_SIZES = ['x-small', 'small', 'medium', 'large', 'x-large', 'xx-large', 'xxx-large'];

// Image tag attributes keep their text except for the few references people write in sources.
function decodeImageAttribute(raw: string): string {
  return raw
    .replace(/&amp;/g, '&')
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&lt;|&gt;|&nbsp;/g, ' ');
}

function stripBackticks(value: string): string {
  const t = value.trim();
  return t.length >= 2 && t.startsWith('`') && t.endsWith('`') ? t.slice(1, -1) : t;
}

/** The image preview of HTML that is exactly one `<img>` tag with a usable `src`, or null. */
export function htmlImagePreview(html: string): RawPreview | null {
  const tag = readSingleTag(html);
  if (!tag || tag.name !== 'img') return null;
  const attr = (name: string) => tag.attrs.find((a) => a.name === name);
  const src = attr('src');
  if (!src) return null;
  const value = stripBackticks(decodeImageAttribute(src.raw)).trim();
  if (value === '') return null;
  const alt = attr('alt');
  const title = attr('title');
  return {
    kind: 'image',
    src: value,
    alt: alt ? decodeImageAttribute(alt.raw) : '',
    title: title ? decodeImageAttribute(title.raw) : null,
  };
}

/** The preview of an HTML block: its image, else its allowlisted HTML, else null. */
export function htmlBlockPreview(html: string): RawPreview | null {
  const image = htmlImagePreview(html);
  if (image) return image;
  const safe = sanitizeHtml(html, 'block', { allowModelViewer: true });
  return safe === null ? null : { kind: 'html', html: safe };
}

/** The CSS a single opening `<font …>` tag stands for, or null when `html` is not such a tag. */
export function fontTagStyle(html: string): string | null {
  const tag = readSingleTag(html);
  if (!tag || tag.name !== 'font' || tag.selfClosing) return null;
  const css: string[] = [];
  for (const { name, value } of tag.attrs) {
    const v = value.trim();
    if (name === 'style') {
      const style = sanitizeStyle(value);
      if (style) css.push(style);
    } else if (name === 'color' && cssValueOk('color', v)) css.push(`color: ${v}`);
    else if (name === 'face' && cssValueOk('font-family', v)) css.push(`font-family: ${v}`);
    else if (name === 'size' && /^[1-7]$/.test(v))
      css.push(`font-size: ${FONT_SIZES[Number(v) - 1]}`);
  }
  return css.join('; ');
}

const MODEL_VIEWER = 'model-viewer';

/**
 * True when `html` is one `<model-viewer>` element: its first tag opens a
 * model viewer, its last closes one, and only whitespace lies outside them.
 */
export function isModelViewerElement(html: string): boolean {
  if (
    !html
      .trimStart()
      .toLowerCase()
      .startsWith('<' + MODEL_VIEWER)
  )
    return false;
  const tokens = tokenizeHtml(html).tokens.filter(
    (t) => t.kind !== 'text' || html.slice(t.start, t.end).trim() !== '',
  );
  const first = tokens[0];
  const last = tokens[tokens.length - 1];
  return (
    tokens.length >= 2 &&
    first.kind === 'start' &&
    first.name === MODEL_VIEWER &&
    last.kind === 'end' &&
    last.name === MODEL_VIEWER
  );
}
