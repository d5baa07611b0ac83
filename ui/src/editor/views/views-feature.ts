import type { FeatureFactory } from '../core/feature';

/**
 * Node views given by the shell, and the operations the editor forwards to
 * every live view. The code comment key has one way in: the prop and
 * `setCodeCommentKey` both set it on the registry.
 */
export const nodeViewsFeature: FeatureFactory = (ctx) => ({
  name: 'node-views',
  nodeViews: () => ctx.props().nodeViews ?? {},
  handle: () => ({
    refreshPreviews: () => ctx.nodeViews.forEach((v) => v.refresh?.()),
    setCodeCommentKey: (accel) => ctx.nodeViews.setCodeCommentKey(accel),
    flushPendingInput: () => ctx.nodeViews.forEach((v) => v.flushPendingInput?.()),
  }),
  propsChanged(props, before) {
    if (props.codeCommentKey !== undefined && props.codeCommentKey !== before.codeCommentKey)
      ctx.nodeViews.setCodeCommentKey(props.codeCommentKey);
  },
});
