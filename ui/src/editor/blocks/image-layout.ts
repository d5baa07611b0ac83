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

function mark(view: EditorView): void {
  view.state.doc.descendants((node, pos) => {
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
          if (!v.state.doc.eq(before.doc)) mark(v);
        },
      };
    },
  });
}
