import type { FeatureFactory } from '../core/feature';
import { nodes } from '../core/schema-types';
import { imageImport, importImageFiles } from './image-import';
import { rewriteNodes, sourceLookup } from './rewrite-nodes';

/** Pasted, dropped and handed-over image files, and image sources rewritten from outside. */
export const imagesFeature: FeatureFactory = (ctx) => {
  const saveImage = (file: File) => ctx.props().saveImage?.(file) ?? Promise.resolve(null);
  return {
    name: 'images',
    plugins: () =>
      ctx.props().saveImage
        ? [
            {
              slot: 'image-import',
              plugin: imageImport({
                saveImage,
                readClipboardImage: () =>
                  ctx.props().readClipboardImage?.() ?? Promise.resolve(null),
                isAlive: ctx.alive,
              }),
            },
          ]
        : [],
    handle: () => ({
      insertImageFiles(files, point) {
        const view = ctx.view();
        if (!view || ctx.mode() !== 'edit' || !ctx.props().saveImage) return false;
        const found = view.posAtCoords({ left: point.x, top: point.y });
        const pos = found ? found.pos : view.state.selection.from;
        void importImageFiles(
          view,
          files,
          { from: pos, to: pos },
          { saveImage, isAlive: ctx.alive },
        );
        return true;
      },
      applyImageSources(map) {
        const lookup = sourceLookup(map);
        return rewriteNodes(ctx.view(), nodes.image, (attrs) => {
          const next = lookup(String(attrs.src));
          return next !== undefined && next !== attrs.src ? { ...attrs, src: next } : null;
        });
      },
    }),
  };
};
