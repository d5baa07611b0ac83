import type { Node as PMNode } from 'prosemirror-model';
import { Plugin, TextSelection, type EditorState } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import { nodes, schema } from '../core/schema-types';

const IMAGE_NAME = /\.(png|jpe?g|gif|webp|svg|bmp|ico|avif)$/i;

export function isImageFile(file: File): boolean {
  if (file.type) return file.type.startsWith('image/');
  return IMAGE_NAME.test(file.name);
}

export function imageFilesOf(data: DataTransfer | null): File[] {
  if (!data) return [];
  return Array.from(data.files ?? []).filter(isImageFile);
}

function altOf(file: File): string {
  const alt = file.name.replace(/\.[^.]*$/, '').trim();
  return alt === '' ? 'image' : alt;
}

export interface ImageImportOptions {
  saveImage: (file: File) => Promise<string | null>;
  readClipboardImage?: () => Promise<File | null>;
  isAlive(): boolean;
}

/** The selection to insert at, moved into text when it is not in a text block. */
function insertionRange(
  state: EditorState,
  from: number,
  to: number,
): { from: number; to: number } {
  const $from = state.doc.resolve(Math.min(from, state.doc.content.size));
  if (
    $from.parent.inlineContent &&
    state.doc.resolve(Math.min(to, state.doc.content.size)).sameParent($from)
  ) {
    return { from, to };
  }
  const near = TextSelection.findFrom($from, 1, true) ?? TextSelection.findFrom($from, -1, true);
  const pos = near ? near.from : from;
  return { from: pos, to: pos };
}

/**
 * Saves each file through `saveImage` (failures skipped) and inserts the
 * sources as images separated by spaces at the given range.
 */
export async function importImageFiles(
  view: EditorView,
  files: File[],
  at: { from: number; to: number },
  options: ImageImportOptions,
): Promise<boolean> {
  const startDoc = view.state.doc;
  const images: PMNode[] = [];
  for (const file of files) {
    let src: string | null = null;
    try {
      src = await options.saveImage(file);
    } catch {
      src = null;
    }
    if (src) images.push(nodes.image.create({ src, alt: altOf(file), title: null }));
  }
  if (images.length === 0 || !options.isAlive()) return false;
  const state = view.state;
  // The range is only trusted while the document is the one it was taken from.
  const base = state.doc === startDoc ? at : { from: state.selection.from, to: state.selection.to };
  const range = insertionRange(state, base.from, base.to);
  const content: PMNode[] = [];
  images.forEach((image, i) => {
    if (i > 0) content.push(schema.text(' '));
    content.push(image);
  });
  const tr = state.tr.replaceWith(range.from, range.to, content);
  const end = range.from + content.reduce((n, c) => n + c.nodeSize, 0);
  tr.setSelection(TextSelection.create(tr.doc, end));
  view.dispatch(tr.setMeta('paste', true).setMeta('uiEvent', 'paste').scrollIntoView());
  return true;
}

function carriesNothing(data: DataTransfer | null): boolean {
  if (!data) return true;
  return data.files.length === 0 && data.items.length === 0 && data.types.length === 0;
}

/** Pasted and dropped image files become saved images in the document. */
export function imageImport(options: ImageImportOptions): Plugin {
  // A paste with an empty clipboard reaches the paste handlers twice: once
  // directly and once after the framework captured the browser's own paste.
  const asked = new WeakSet<Event>();
  return new Plugin({
    props: {
      handlePaste(view, event) {
        const files = imageFilesOf(event.clipboardData);
        const { from, to } = view.state.selection;
        if (files.length > 0) {
          void importImageFiles(view, files, { from, to }, options);
          return true;
        }
        if (
          carriesNothing(event.clipboardData) &&
          options.readClipboardImage &&
          !asked.has(event)
        ) {
          asked.add(event);
          const read = options.readClipboardImage;
          void (async () => {
            let file: File | null = null;
            try {
              file = await read();
            } catch {
              file = null;
            }
            if (file && options.isAlive())
              await importImageFiles(view, [file], { from, to }, options);
          })();
        }
        return false;
      },
      handleDrop(view, event, _slice, moved) {
        if (moved) return false;
        const files = imageFilesOf(event.dataTransfer);
        if (files.length === 0) return false;
        const point = view.posAtCoords({ left: event.clientX, top: event.clientY });
        const pos = point ? point.pos : view.state.selection.from;
        event.preventDefault();
        void importImageFiles(view, files, { from: pos, to: pos }, options);
        return true;
      },
    },
  });
}
