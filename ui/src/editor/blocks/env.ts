import type { EditorView } from 'prosemirror-view';
import { defaultPreviews, type Previews } from '../../render/previews/index';
import type { EditorContext } from '../core/feature';

/** What the block views of one editor share beyond the node they show. */
export interface BlockEnv {
  readonly editor: EditorContext;
  previews(): Previews;
  /** Resolves an image source; only the latest request per element lands. */
  imageSrc(element: HTMLElement, source: string, apply: (url: string) => void): void;
  editable(view: EditorView): boolean;
}

export function blockEnv(editor: EditorContext): BlockEnv {
  let fallback: Previews | null = null;
  const tokens = new WeakMap<HTMLElement, number>();
  let counter = 0;
  return {
    editor,
    previews: () => editor.props().previews ?? (fallback ??= defaultPreviews(editor.translate)),
    imageSrc(element, source, apply) {
      const resolve = editor.props().imageSrc;
      if (!resolve) return apply(source);
      const token = ++counter;
      tokens.set(element, token);
      resolve(source, (url) => {
        if (tokens.get(element) === token) apply(url);
      });
    },
    editable: (view) => view.editable && editor.mode() === 'edit',
  };
}
