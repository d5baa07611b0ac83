import type { FeatureFactory } from '../core/feature';
import { mirrorBlocks, mirrorBlocksKey } from './mirror-blocks';

/** Highlights the blocks the source side has selected (split mode). */
export const mirrorFeature: FeatureFactory = (ctx) => ({
  name: 'mirror',
  plugins: () => [{ slot: 'mirror', plugin: mirrorBlocks() }],
  handle: () => ({
    setMirrorBlocks(range) {
      const view = ctx.view();
      if (!view) return;
      view.dispatch(
        view.state.tr.setMeta(mirrorBlocksKey, { range }).setMeta('addToHistory', false),
      );
    },
  }),
});
