/**
 * Images that stand alone in their text block (only images, hard breaks and
 * blank text beside them) get `data-alone`, so styling lays them out as blocks.
 */
import type { Node as PMNode } from 'prosemirror-model';
import { Plugin } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';

const isImage = (node: PMNode) =>
  node.type.name === 'image' ||
  ((node.type.name === 'rawInline' || node.type.name === 'rawBlock') &&
    node.attrs.preview?.kind === 'image');

/** True when `block` holds at least one image and nothing but images, breaks and blanks. */
export function imagesStandAlone(block: PMNode): boolean {
  let images = 0;
  let other = false;
  block.forEach((child) => {
    if (isImage(child)) images++;
    else if (child.type.name === 'hardBreak') return;
    else if (child.isText && !child.text!.trim()) return;
    else other = true;
  });
  return images > 0 && !other;
}

function mark(view: EditorView, from = 0, to = view.state.doc.content.size): void {
  view.state.doc.nodesBetween(from, to, (node, pos) => {
    if (!node.isTextblock) return true;
    const alone = imagesStandAlone(node);
    node.forEach((child, offset) => {
      if (!isImage(child)) return;
      const dom = view.nodeDOM(pos + 1 + offset);
      if (dom instanceof HTMLElement) dom.toggleAttribute('data-alone', alone);
    });
    return false;
  });
}

export function imageLayout(): Plugin {
  return new Plugin({
    view(view) {
      mark(view);
      return {
        update(v, before) {
          // Only the changed stretch: a keystroke in a large document must not walk all of it.
          const start = before.doc.content.findDiffStart(v.state.doc.content);
          if (start === null) return;
          const end = before.doc.content.findDiffEnd(v.state.doc.content)?.b ?? start;
          const size = v.state.doc.content.size;
          const a = Math.max(0, Math.min(start, end, size));
          const b = Math.min(size, Math.max(start, end));
          const $a = v.state.doc.resolve(a);
          const $b = v.state.doc.resolve(b);
          mark(v, $a.depth > 0 ? $a.before(1) : a, $b.depth > 0 ? $b.after(1) : b);
        },
      };
    },
  });
}
