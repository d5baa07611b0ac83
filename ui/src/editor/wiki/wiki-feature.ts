import { Plugin } from 'prosemirror-state';
import type { FeatureFactory } from '../core/feature';
import { noteSuggestions } from './note-suggestions';
import { updateWikiDecorations, wikiDecorations } from './wiki-decorations';

/** Wiki links, embeds and tags: decorated in the text, opened by click, suggested after `[[`. */
export const wikiFeature: FeatureFactory = (ctx) => {
  const imageSrc = (target: string, img: HTMLImageElement) => {
    const resolve = ctx.props().imageSrc;
    if (!resolve) img.src = target;
    else resolve(target, (url) => (img.src = url));
  };
  const decorations = new Plugin({
    state: {
      init: (_config, state) => wikiDecorations(state.doc, ctx.translate, imageSrc),
      apply: (tr, set, old, state) =>
        tr.docChanged
          ? updateWikiDecorations(set, tr.mapping, old.doc, state.doc, ctx.translate, imageSrc)
          : set,
    },
    props: {
      decorations(state) {
        return this.getState(state);
      },
      handleDOMEvents: {
        mousedown(_view, event) {
          const link = (event.target as Element).closest?.('[data-wikilink]');
          if (!link || event.button !== 0) return false;
          const open = ctx.mode() === 'browse' || event.ctrlKey || event.metaKey;
          if (!open) return false;
          event.preventDefault();
          ctx
            .props()
            .onOpenNote?.(link.getAttribute('data-wikilink')!, link.getAttribute('data-anchor'));
          return true;
        },
      },
    },
  });
  return {
    name: 'wiki-links',
    plugins: () => [
      { slot: 'wiki-links', plugin: decorations },
      // Ahead of the keymaps: an open popup takes Enter, Tab, the arrows and Escape.
      { slot: 'links', plugin: noteSuggestions(ctx) },
    ],
  };
};
