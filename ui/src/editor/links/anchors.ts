import type { Node as PMNode } from 'prosemirror-model';
import { HeadingIds, headingSlug } from '../../render/heading-ids';
import type { RawPreview } from '../../markdown/types';
import { nodes } from '../core/schema-types';

/**
 * The text of a heading as the HTML renderer reads it from the syntax tree:
 * text and formula sources count, line breaks are spaces, images give their
 * alt text, and raw HTML and footnote references give nothing.
 */
export function headingText(heading: PMNode): string {
  let text = '';
  heading.forEach((child) => {
    if (child.isText) text += child.text;
    else if (child.type === nodes.hardBreak) text += ' ';
    else if (child.type === nodes.mathInline) text += String(child.attrs.value);
    else if (child.type === nodes.image) text += String(child.attrs.alt);
    else if (child.type === nodes.rawInline) {
      const preview = child.attrs.preview as RawPreview | null;
      if (preview?.kind === 'link') text += preview.text;
      // A reference image (not an <img> tag) shows its alt text.
      else if (preview?.kind === 'image' && String(child.attrs.value).startsWith('!'))
        text += preview.alt;
    }
  });
  return text;
}

/** Every heading's anchor id in document order, as the exported HTML names it, with its position. */
export function headingAnchors(doc: PMNode): { id: string; pos: number }[] {
  const ids = new HeadingIds();
  const out: { id: string; pos: number }[] = [];
  doc.descendants((node, pos) => {
    if (node.type !== nodes.heading) return true;
    out.push({ id: ids.take(headingText(node)), pos });
    return false;
  });
  return out;
}

/** The anchor an in-document link names: without "#", percent-decoded, folded like a heading. */
export function anchorOfHref(href: string): string | null {
  let target = href.replace(/^#/, '');
  try {
    target = decodeURIComponent(target);
  } catch {
    // keep the text as written
  }
  return target.trim() === '' ? null : headingSlug(target);
}
