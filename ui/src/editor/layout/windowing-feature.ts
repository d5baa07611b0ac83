import type { FeatureFactory } from '../core/feature';
import { blockWindowing, windowedNodeViews, WINDOWING_MIN_BLOCKS } from './block-windowing';

/** Large documents render only the blocks near the viewport. */
export const windowingFeature: FeatureFactory = (ctx) => {
  const windowed = ctx.initialDoc.childCount >= WINDOWING_MIN_BLOCKS;
  return {
    name: 'windowing',
    plugins: () => (windowed ? [{ slot: 'windowing', plugin: blockWindowing() }] : []),
    wrapNodeViews: (table, blockTypes) => (windowed ? windowedNodeViews(table, blockTypes) : table),
  };
};
