import type { FeatureFactory } from '../core/feature';
import { linkInteraction } from './link-interaction';

/** Opening links: a plain click in browse mode, Ctrl/Cmd+click while editing. */
export const linksFeature: FeatureFactory = (ctx) => ({
  name: 'links',
  plugins: () => [
    { slot: 'links', plugin: linkInteraction((href) => ctx.props().onOpenLink?.(href)) },
  ],
});
