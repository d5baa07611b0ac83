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

export function wikiDecorations(
  doc: PMNode,
  t: Translate,
  imageSrc: (target: string, img: HTMLImageElement) => void,
): DecorationSet {
  const decorations: Decoration[] = [];
  doc.descendants((node, pos) => {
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
  return DecorationSet.create(doc, decorations);
}
