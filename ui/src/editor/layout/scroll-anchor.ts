import type { Mappable } from 'prosemirror-transform';
import type { EditorView } from 'prosemirror-view';
import { scrollingAncestor } from './block-geometry';
import { blockElements } from './caret-anchor';

interface Desc {
  posBefore: number;
  node: { nodeSize: number } | null;
}

const descOf = (el: Element) => (el as unknown as { pmViewDesc?: Desc }).pmViewDesc;

/**
 * Notes the top-level block at the top of the viewport before a transaction replaces `replaced`
 * ranges (positions in the current document); the returned function, called once the view shows
 * the new document, scrolls by as much as that block moved. Blocks above the viewport that change
 * height (placeholders of estimated height becoming parsed blocks) then move nothing the user sees.
 * A block that was itself replaced keeps the point of its text that stood at the viewport's top, in
 * proportion, at the same place; a viewport scrolled to the very end stays there.
 */
export function holdScrollPosition(
  view: EditorView,
  replaced: readonly { from: number; to: number }[],
): (mapping: Mappable) => void {
  const scroller = scrollingAncestor(view.dom);
  const children = view.dom.children;
  const blocks: ArrayLike<Element> =
    children.length === view.state.doc.childCount ? children : blockElements(view.dom);
  if (blocks.length === 0) return () => {};
  const viewTop = scroller ? scroller.getBoundingClientRect().top : 0;
  // Scrolled to the very end (a jump there): the end stays in view, whatever changes above it.
  const atEnd = scroller
    ? scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1
    : window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 1;
  let lo = 0;
  let hi = blocks.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (blocks[mid].getBoundingClientRect().bottom <= viewTop) lo = mid + 1;
    else hi = mid;
  }
  const anchor = blocks[lo];
  const desc = descOf(anchor);
  if (!desc || !desc.node) return () => {};
  const pos = desc.posBefore;
  const before = anchor.getBoundingClientRect();
  const within = replaced.find((r) => r.from <= pos && pos < r.to) ?? null;
  const fraction =
    within && before.height > 0
      ? Math.min(1, Math.max(0, (viewTop - before.top) / before.height))
      : 0;
  const oldY = before.top + fraction * before.height;

  return (mapping) => {
    if (atEnd && scroller) {
      scroller.scrollTop = scroller.scrollHeight;
      return;
    }
    if (atEnd) {
      window.scrollTo(0, document.documentElement.scrollHeight);
      return;
    }
    let newY: number | null = null;
    if (within) {
      const from = mapping.map(within.from, -1);
      const to = mapping.map(within.to, 1);
      const last = view.state.doc.resolve(to).nodeBefore;
      const first = view.nodeDOM(from);
      const end = last ? view.nodeDOM(to - last.nodeSize) : null;
      if (first instanceof Element && end instanceof Element) {
        const top = first.getBoundingClientRect().top;
        const bottom = end.getBoundingClientRect().bottom;
        newY = top + fraction * (bottom - top);
      }
    } else {
      const moved = view.nodeDOM(mapping.map(pos, 1));
      if (moved instanceof Element) newY = moved.getBoundingClientRect().top;
    }
    if (newY === null) return;
    const delta = newY - oldY;
    if (Math.abs(delta) < 0.5) return;
    if (scroller) scroller.scrollTop += delta;
    else window.scrollBy(0, delta);
  };
}
