import type { FeatureFactory } from '../core/feature';
import { blockElements, caretAnchorFromDom, type CaretAnchor } from './caret-anchor';
import { SECTIONS_PARSED } from '../sections/sections-feature';

/** While parts of a long document are parsed in the background, the report (and with it the
 *  outline and the counts the shell derives from the document) is renewed at most this often. */
const PARSED_REPORT_MS = 1000;

/** Where the caret is, on request and reported at most once per animation frame. */
export const caretFeature: FeatureFactory = (ctx) => {
  let frame = 0;
  let parsedReport = 0;
  let trailing: ReturnType<typeof setTimeout> | null = null;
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
    afterApply(tr) {
      if (!tr.getMeta(SECTIONS_PARSED) || trailing) return;
      // At most one report a second, and always one after the last parsed part.
      const wait = Math.max(0, parsedReport + PARSED_REPORT_MS - performance.now());
      trailing = setTimeout(() => {
        trailing = null;
        parsedReport = performance.now();
        schedule();
      }, wait);
    },
    handle: () => ({ getCaretAnchor: anchor }),
    destroy() {
      for (const cleanup of cleanups.splice(0)) cleanup();
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
      if (trailing) clearTimeout(trailing);
      trailing = null;
    },
  };
};
