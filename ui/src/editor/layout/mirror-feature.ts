import type { DecorationSet } from 'prosemirror-view';
import type { FeatureFactory } from '../core/feature';
import { mirrorBlocks, mirrorBlocksKey, type BlockRange } from './mirror-blocks';

const sameRange = (a: BlockRange | null, b: BlockRange | null) =>
  a === b || (a !== null && b !== null && a.from === b.from && a.to === b.to);

/** Highlights the blocks the source side has selected (split mode). */
export const mirrorFeature: FeatureFactory = (ctx) => {
  // The highlight last made, while the editor still shows it (an edit drops it): asked again on
  // every key typed in the source pane, the same blocks cost no update of the view.
  let shown: { range: BlockRange | null; set: DecorationSet | undefined } | null = null;
  return {
    name: 'mirror',
    plugins: () => [{ slot: 'mirror', plugin: mirrorBlocks() }],
    handle: () => ({
      setMirrorBlocks(range) {
        const view = ctx.view();
        if (!view) return;
        const set = mirrorBlocksKey.getState(view.state);
        if (shown && shown.set === set && sameRange(shown.range, range)) return;
        view.dispatch(
          view.state.tr.setMeta(mirrorBlocksKey, { range }).setMeta('addToHistory', false),
        );
        shown = { range, set: mirrorBlocksKey.getState(view.state) };
      },
    }),
  };
};
