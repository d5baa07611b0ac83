import { Plugin, PluginKey, type EditorState } from 'prosemirror-state';
import { Decoration, DecorationSet } from 'prosemirror-view';
import { topLevelBlockStart } from '../core/top-level-blocks';

export interface BlockRange {
  from: number;
  to: number;
}

export const mirrorBlocksKey = new PluginKey<DecorationSet>('mirrorBlocks');

function decorate(state: EditorState, range: BlockRange | null): DecorationSet {
  const doc = state.doc;
  if (!range || doc.childCount === 0) return DecorationSet.empty;
  const from = Math.max(0, Math.min(range.from, range.to));
  const to = Math.min(doc.childCount - 1, Math.max(range.from, range.to));
  const decorations: Decoration[] = [];
  let pos = topLevelBlockStart(doc, from);
  for (let i = from; i <= to; i++) {
    const node = doc.child(i);
    decorations.push(Decoration.node(pos, pos + node.nodeSize, { class: 'md-mirror-selected' }));
    pos += node.nodeSize;
  }
  return DecorationSet.create(doc, decorations);
}

/** Highlights the blocks the source side has selected; any document change drops it. */
export function mirrorBlocks(): Plugin<DecorationSet> {
  return new Plugin<DecorationSet>({
    key: mirrorBlocksKey,
    state: {
      init: () => DecorationSet.empty,
      apply(tr, set, _old, state) {
        const meta = tr.getMeta(mirrorBlocksKey) as { range: BlockRange | null } | undefined;
        if (meta) return decorate(state, meta.range);
        return tr.docChanged ? DecorationSet.empty : set;
      },
    },
    props: {
      decorations: (state) => mirrorBlocksKey.getState(state),
    },
  });
}
