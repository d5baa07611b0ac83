import { htmlBlockPreview } from '../../markdown/index';
import type { FeatureFactory } from '../core/feature';
import { nodes } from '../core/schema-types';
import { hasModelViewer, rewriteModelSources } from './model-sources';
import { rewriteNodes, sourceLookup } from './rewrite-nodes';

/** 3D model blocks: their sources rewritten from outside. */
export const modelsFeature: FeatureFactory = (ctx) => ({
  name: 'models',
  handle: () => ({
    applyModelSources(map) {
      const lookup = sourceLookup(map);
      return rewriteNodes(ctx.view(), nodes.rawBlock, (attrs) => {
        const value = String(attrs.value);
        if (!hasModelViewer(value)) return null;
        const next = rewriteModelSources(value, lookup);
        return next === value ? null : { ...attrs, value: next, preview: htmlBlockPreview(next) };
      });
    },
  }),
});
