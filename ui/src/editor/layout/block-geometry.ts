import { blockElements } from './caret-anchor';

/** The nearest ancestor that scrolls, or null for the window. */
export function scrollingAncestor(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const style = getComputedStyle(p);
    if (/(auto|scroll|overlay)/.test(style.overflowY) && p.scrollHeight > p.clientHeight) return p;
  }
  return null;
}

/** Every scrolling ancestor, innermost first. */
export function scrollingAncestors(el: HTMLElement): HTMLElement[] {
  const out: HTMLElement[] = [];
  for (let p = el.parentElement; p; p = p.parentElement) {
    const style = getComputedStyle(p);
    if (/(auto|scroll|overlay)/.test(style.overflowY) && p.scrollHeight > p.clientHeight)
      out.push(p);
  }
  return out;
}

export function viewportOf(container: HTMLElement | null): { top: number; bottom: number } {
  if (!container) return { top: 0, bottom: window.innerHeight };
  const r = container.getBoundingClientRect();
  return { top: r.top, bottom: r.bottom };
}

/**
 * First and last top-level blocks that intersect the scrolling viewport.
 * Blocks are in vertical order, so both ends are found by binary search.
 */
export function visibleBlockRange(root: HTMLElement): { first: number; last: number } | null {
  const blocks = blockElements(root);
  if (blocks.length === 0) return null;
  const { top, bottom } = viewportOf(scrollingAncestor(root));
  const rect = (i: number) => blocks[i].getBoundingClientRect();
  let lo = 0;
  let hi = blocks.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (rect(mid).bottom <= top) lo = mid + 1;
    else hi = mid;
  }
  const first = lo;
  if (rect(first).top >= bottom || rect(first).bottom <= top) return null;
  lo = first;
  hi = blocks.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (rect(mid).top < bottom) lo = mid;
    else hi = mid - 1;
  }
  return { first, last: lo };
}

/** Scrolls every scrolling ancestor the least needed to show `rect` with a margin. */
export function scrollRectIntoView(
  el: HTMLElement,
  rect: { top: number; bottom: number },
  margin = 5,
) {
  let { top, bottom } = rect;
  for (const container of [...scrollingAncestors(el), null]) {
    const view = viewportOf(container);
    let delta = 0;
    if (top - margin < view.top) delta = top - margin - view.top;
    else if (bottom + margin > view.bottom)
      delta = Math.min(bottom + margin - view.bottom, top - margin - view.top);
    if (delta === 0) continue;
    if (container) container.scrollTop += delta;
    else window.scrollBy(0, delta);
    top -= delta;
    bottom -= delta;
  }
}

/** Brings the caret line to the top of each scroller unless it is already in the upper 40 %. */
export function scrollRectToTop(el: HTMLElement, rect: { top: number; bottom: number }) {
  let { top, bottom } = rect;
  for (const container of [...scrollingAncestors(el), null]) {
    const view = viewportOf(container);
    const upper = view.top + (view.bottom - view.top) * 0.4;
    if (top >= view.top && top <= upper) continue;
    const delta = top - view.top;
    if (container) container.scrollTop += delta;
    else window.scrollBy(0, delta);
    top -= delta;
    bottom -= delta;
  }
}
