import type { FeatureFactory } from '../core/feature';
import {
  blockWindowing,
  windowedNodeViews,
  WINDOWING_MIN_BLOCKS,
  WINDOWING_MIN_SIZE,
} from './block-windowing';

/** Large documents render only the blocks near the viewport. */
export const windowingFeature: FeatureFactory = (ctx) => {
  // A long document that opened with source placeholders has few blocks at first and many later.
  const windowed =
    ctx.initialDoc.childCount >= WINDOWING_MIN_BLOCKS ||
    ctx.initialDoc.content.size >= WINDOWING_MIN_SIZE;
  return {
    name: 'windowing',
    plugins: () => (windowed ? [{ slot: 'windowing', plugin: blockWindowing() }] : []),
    mount: (view) => {
      // Where the browser has no scroll anchoring of its own (WebKit), ProseMirror keeps the view
      // steady itself on every change it draws: it looks for the element at the top of the view,
      // point by point, before the change, and forces a layout after it to scroll back by it. A
      // windowed document keeps its view in place by its own anchors, and that restoring undid
      // them (a view kept at the end of the document was put back where it was). A style value
      // here is how ProseMirror is told the page takes care of it; 'auto' changes nothing where
      // the browser anchors.
      if (windowed) view.dom.style.overflowAnchor = 'auto';
    },
    wrapNodeViews: (table, blockTypes) => (windowed ? windowedNodeViews(table, blockTypes) : table),
  };
};
