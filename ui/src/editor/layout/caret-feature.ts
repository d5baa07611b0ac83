import type { FeatureFactory } from '../core/feature';
import { blockElements, caretAnchorFromDom, type CaretAnchor } from './caret-anchor';

/** Where the caret is, on request and reported at most once per animation frame. */
export const caretFeature: FeatureFactory = (ctx) => {
  let frame = 0;
  const cleanups: (() => void)[] = [];

  const anchor = (): CaretAnchor | null => {
    const view = ctx.view();
    if (!view) return null;
    // The framework finds a block's index without scanning every sibling.
    return caretAnchorFromDom(view.dom, (block) => {
      try {
        return view.state.doc.resolve(view.posAtDOM(block, 0)).index(0);
      } catch {
        return blockElements(view.dom).indexOf(block);
      }
    });
  };

  const schedule = () => {
    if (frame || !ctx.alive()) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      if (ctx.alive()) ctx.props().onCaretChange?.(anchor());
    });
  };

  return {
    name: 'caret',
    mount() {
      const doc = ctx.host.ownerDocument;
      for (const type of ['selectionchange', 'keyup', 'mouseup']) {
        doc.addEventListener(type, schedule);
        cleanups.push(() => doc.removeEventListener(type, schedule));
      }
    },
    handle: () => ({ getCaretAnchor: anchor }),
    destroy() {
      for (const cleanup of cleanups.splice(0)) cleanup();
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
    },
  };
};
