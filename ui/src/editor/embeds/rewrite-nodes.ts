import type { Attrs, NodeType } from 'prosemirror-model';
import type { EditorView } from 'prosemirror-view';
import type { SourceMap } from '../core/handle';

/** Reads a replacement source from a map or a plain record (own members only). */
export function sourceLookup(map: SourceMap): (src: string) => string | undefined {
  if (map instanceof Map) return (src) => map.get(src);
  const record = map as Record<string, string>;
  return (src) => (Object.prototype.hasOwnProperty.call(record, src) ? record[src] : undefined);
}

/** Replaces the attributes of every node of `type` that `rewrite` changes, in one transaction. */
export function rewriteNodes(
  view: EditorView | null,
  type: NodeType,
  rewrite: (attrs: Attrs) => Attrs | null,
): number {
  if (!view) return 0;
  const tr = view.state.tr;
  let count = 0;
  view.state.doc.descendants((node, pos) => {
    if (node.type !== type) return true;
    const next = rewrite(node.attrs);
    if (next) {
      tr.setNodeMarkup(pos, null, next);
      count++;
    }
    return false;
  });
  if (count > 0) view.dispatch(tr);
  return count;
}
