/**
 * The block drag handle: shown beside the top-level block under the
 * pointer, it moves that block to the boundary it is dropped on, in one
 * transaction.
 */
import { Plugin } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import type { EditorContext } from '../core/feature';

const HIDE_DELAY_MS = 160;

interface Block {
  index: number;
  pos: number;
  rect: DOMRect;
}

function blocks(view: EditorView): Block[] {
  const out: Block[] = [];
  view.state.doc.forEach((_node, offset, index) => {
    const dom = view.nodeDOM(offset);
    if (dom instanceof HTMLElement)
      out.push({ index, pos: offset, rect: dom.getBoundingClientRect() });
  });
  return out;
}

/** The block for a pointer height: the one under it, else the nearer one (upper on a tie). */
export function blockAt(
  list: readonly { rect: { top: number; bottom: number } }[],
  y: number,
): number {
  if (!list.length) return -1;
  for (let i = 0; i < list.length; i++) {
    const { top, bottom } = list[i].rect;
    if (y >= top && y <= bottom) return i;
    if (y < top) {
      if (i === 0) return 0;
      const above = y - list[i - 1].rect.bottom;
      return above <= top - y ? i - 1 : i;
    }
  }
  return list.length - 1;
}

/** The drop boundary: the first block whose middle lies below the pointer, or the count. */
export function dropBoundary(
  list: readonly { rect: { top: number; bottom: number } }[],
  y: number,
): number {
  const found = list.findIndex((b) => (b.rect.top + b.rect.bottom) / 2 > y);
  return found < 0 ? list.length : found;
}

export function blockDragHandle(ctx: EditorContext): Plugin {
  return new Plugin({
    view(view) {
      const host = view.dom.parentElement ?? view.dom;
      if (getComputedStyle(host).position === 'static') host.style.position = 'relative';
      const handle = document.createElement('div');
      handle.className = 'block-drag-handle';
      handle.textContent = '⠿';
      handle.setAttribute('aria-hidden', 'true');
      const line = document.createElement('div');
      line.className = 'block-drop-line';
      host.append(handle, line);

      let current = -1;
      let hideTimer: ReturnType<typeof setTimeout> | null = null;
      let dragging: { index: number; pointer: number } | null = null;
      let boundary = -1;

      const hide = () => {
        if (dragging) return;
        handle.classList.remove('is-visible');
        current = -1;
      };
      const cancelHide = () => {
        if (hideTimer !== null) clearTimeout(hideTimer);
        hideTimer = null;
      };
      const show = (event: MouseEvent) => {
        if (ctx.mode() !== 'edit' || dragging) return;
        const list = blocks(view);
        const i = blockAt(list, event.clientY);
        if (i < 0) return hide();
        cancelHide();
        const hostRect = host.getBoundingClientRect();
        const rect = list[i].rect;
        // The handle sits in the gutter left of the block, which may lie outside the host when
        // the host does not clip (a page's padding). Where there is no gutter it is not shown:
        // over the text it would take the clicks meant for the text.
        const left = rect.left - hostRect.left - 26;
        if (left < 2 && getComputedStyle(host).overflowX !== 'visible') return hide();
        handle.style.top = `${rect.top - hostRect.top + host.scrollTop + 2}px`;
        handle.style.left = `${left}px`;
        handle.classList.add('is-visible');
        current = list[i].index;
      };
      const leave = (event: MouseEvent) => {
        if (event.relatedTarget === handle) return;
        cancelHide();
        hideTimer = setTimeout(hide, HIDE_DELAY_MS);
      };

      const endDrag = (apply: boolean) => {
        if (!dragging) return;
        const from = dragging.index;
        const to = boundary;
        try {
          handle.releasePointerCapture(dragging.pointer);
        } catch {
          // The capture ended already.
        }
        dragging = null;
        handle.classList.remove('is-dragging');
        view.dom.classList.remove('is-block-dragging');
        line.classList.remove('is-visible');
        boundary = -1;
        if (!apply || to < 0 || to === from || to === from + 1) return;
        const doc = view.state.doc;
        let start = 0;
        for (let i = 0; i < from; i++) start += doc.child(i).nodeSize;
        const node = doc.child(from);
        let insert = 0;
        for (let i = 0; i < to; i++) insert += doc.child(i).nodeSize;
        const tr = view.state.tr.delete(start, start + node.nodeSize);
        tr.insert(to > from ? insert - node.nodeSize : insert, node);
        ctx.dispatch(tr.scrollIntoView());
      };

      const onPointerDown = (event: PointerEvent) => {
        if (event.button !== 0 || current < 0 || ctx.mode() !== 'edit') return;
        event.preventDefault();
        dragging = { index: current, pointer: event.pointerId };
        handle.setPointerCapture(event.pointerId);
        handle.classList.add('is-dragging');
        view.dom.classList.add('is-block-dragging');
      };
      const onPointerMove = (event: PointerEvent) => {
        if (!dragging) return;
        const list = blocks(view);
        boundary = dropBoundary(list, event.clientY);
        if (boundary === dragging.index || boundary === dragging.index + 1 || !list.length) {
          line.classList.remove('is-visible');
          return;
        }
        const hostRect = host.getBoundingClientRect();
        const edge =
          boundary < list.length ? list[boundary].rect.top : list[list.length - 1].rect.bottom;
        const first = list[0].rect;
        line.style.top = `${edge - hostRect.top + host.scrollTop - 1}px`;
        line.style.left = `${first.left - hostRect.left}px`;
        line.style.width = `${first.width}px`;
        line.classList.add('is-visible');
      };

      const onScroll = () => hide();
      view.dom.addEventListener('mousemove', show);
      view.dom.addEventListener('mouseleave', leave);
      handle.addEventListener('mouseleave', leave);
      handle.addEventListener('mouseenter', cancelHide);
      handle.addEventListener('pointerdown', onPointerDown);
      handle.addEventListener('pointermove', onPointerMove);
      handle.addEventListener('pointerup', () => endDrag(true));
      handle.addEventListener('pointercancel', () => endDrag(false));
      document.addEventListener('scroll', onScroll, true);
      window.addEventListener('resize', onScroll);

      return {
        destroy() {
          cancelHide();
          view.dom.removeEventListener('mousemove', show);
          view.dom.removeEventListener('mouseleave', leave);
          document.removeEventListener('scroll', onScroll, true);
          window.removeEventListener('resize', onScroll);
          handle.remove();
          line.remove();
        },
      };
    },
  });
}
