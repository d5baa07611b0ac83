/** Decorations of wiki links, embeds and tags in the text of ordinary text blocks. */
import type { Node as PMNode } from 'prosemirror-model';
import { Decoration, DecorationSet } from 'prosemirror-view';
import type { Translate } from '../../settings/translate';
import { findTags, findWikiLinks, isImageTarget } from './wiki-syntax';

/** The block's inline text; code-marked text and non-text leaves become U+FFFC (never matched). */
function blockText(block: PMNode): string {
  let text = '';
  block.forEach((child) => {
    if (child.isText && !child.marks.some((m) => m.type.name === 'code')) text += child.text;
    else text += '\uFFFC'.repeat(child.nodeSize);
  });
  return text;
}

type ImageSrc = (target: string, img: HTMLImageElement) => void;

export function wikiDecorations(doc: PMNode, t: Translate, imageSrc: ImageSrc): DecorationSet {
  return DecorationSet.create(doc, decorate(doc, 0, doc.content.size, t, imageSrc));
}

/**
 * The decorations after a change from `before` to `doc`: kept and mapped
 * outside the changed range, recomputed for the text blocks inside it (a
 * keystroke in a large document must not walk all of it).
 */
export function updateWikiDecorations(
  set: DecorationSet,
  mapping: Parameters<DecorationSet['map']>[0],
  before: PMNode,
  doc: PMNode,
  t: Translate,
  imageSrc: ImageSrc,
): DecorationSet {
  const start = before.content.findDiffStart(doc.content);
  if (start === null) return set.map(mapping, doc);
  const end = before.content.findDiffEnd(doc.content)?.b ?? doc.content.size;
  const from = Math.max(0, Math.min(start, end));
  const to = Math.min(doc.content.size, Math.max(start, end));
  const $from = doc.resolve(from);
  const $to = doc.resolve(to);
  const blockFrom = $from.depth > 0 ? $from.before(1) : from;
  const blockTo = $to.depth > 0 ? $to.after(1) : to;
  const mapped = set.map(mapping, doc);
  const stale = mapped.find(blockFrom, blockTo);
  return mapped.remove(stale).add(doc, decorate(doc, blockFrom, blockTo, t, imageSrc));
}

function decorate(
  doc: PMNode,
  from: number,
  to: number,
  t: Translate,
  imageSrc: ImageSrc,
): Decoration[] {
  const decorations: Decoration[] = [];
  doc.nodesBetween(from, to, (node, pos) => {
    if (node.type.spec.code || node.type.name === 'mathBlock') return false;
    if (!node.isTextblock) return true;
    const text = blockText(node);
    if (!text.includes('[[') && !text.includes('#')) return false;
    const start = pos + 1;
    const links = findWikiLinks(text);
    for (const link of links) {
      const hint =
        link.kind === 'embed'
          ? t('obsidian.embedHint', { target: link.target })
          : t('obsidian.wikilinkHint', { target: link.target });
      const attrs: Record<string, string> = {
        class: link.kind === 'embed' ? 'md-embed' : 'md-wikilink',
        title: hint,
        'data-wikilink': link.target,
      };
      if (link.anchor) attrs['data-anchor'] = link.anchor;
      decorations.push(Decoration.inline(start + link.from, start + link.to, attrs));
      if (link.kind === 'embed' && isImageTarget(link.target)) {
        const { target, alias } = link;
        decorations.push(
          Decoration.widget(
            start + link.to,
            () => {
              const img = document.createElement('img');
              img.className = 'md-embed-image';
              img.alt = alias ?? target;
              img.title = hint;
              img.setAttribute('referrerpolicy', 'no-referrer');
              imageSrc(target, img);
              return img;
            },
            { side: 1, key: `embed:${target}:${alias ?? ''}` },
          ),
        );
      }
    }
    for (const tag of findTags(text, links)) {
      decorations.push(
        Decoration.inline(start + tag.from, start + tag.to, {
          class: 'md-tag',
          'data-tag': tag.tag,
          title: t('obsidian.tagHint', { tag: tag.tag }),
        }),
      );
    }
    return false;
  });
  return decorations;
}
