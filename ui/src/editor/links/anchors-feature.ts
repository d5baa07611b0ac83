import type { FeatureFactory } from '../core/feature';
import { pinBlock } from '../layout/block-windowing';
import { anchorOfHref, headingAnchors } from './anchors';

/** Scrolling to the heading an in-document link names. */
export const anchorsFeature: FeatureFactory = (ctx) => ({
  name: 'anchors',
  handle: () => ({
    revealAnchor(href) {
      const view = ctx.view();
      const anchor = anchorOfHref(href);
      if (!view || anchor === null) return false;
      // Searched in the document, not the DOM: far-away blocks of a large
      // document are not rendered.
      const found = headingAnchors(view.state.doc).find((h) => h.id === anchor);
      if (!found) return false;
      pinBlock(view, view.state.doc.resolve(found.pos).index(0));
      const dom = view.nodeDOM(found.pos);
      if (dom instanceof HTMLElement) dom.scrollIntoView({ block: 'start' });
      return true;
    },
  }),
});
