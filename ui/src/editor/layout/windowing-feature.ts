import type { FeatureFactory } from '../core/feature';
import {
  blockWindowing,
  windowedNodeViews,
  WINDOWING_MIN_BLOCKS,
  WINDOWING_MIN_SIZE,
} from './block-windowing';

/** Large documents render only the blocks near the viewport. */
export const windowingFeature: FeatureFactory = (ctx) => {
  // A long document that opened with source placeholders has few blocks at first and many later.
  const windowed =
    ctx.initialDoc.childCount >= WINDOWING_MIN_BLOCKS ||
    ctx.initialDoc.content.size >= WINDOWING_MIN_SIZE;
  return {
    name: 'windowing',
    plugins: () => (windowed ? [{ slot: 'windowing', plugin: blockWindowing() }] : []),
    wrapNodeViews: (table, blockTypes) => (windowed ? windowedNodeViews(table, blockTypes) : table),
  };
};
