import type { FeatureFactory } from '../core/feature';

/** Pictures of the 3D models as shown, for exports that cannot embed a viewer. */
export const snapshotsFeature: FeatureFactory = (ctx) => ({
  name: 'snapshots',
  handle: () => ({
    /** PNG snapshots of the shown 3D models, one per distinct model source. */
    captureModelSnapshots() {
      const out: Record<string, string> = {};
      const view = ctx.view();
      if (!view) return out;
      const viewers = view.dom.querySelectorAll<HTMLElement>('model-viewer[data-model-src]');
      for (const el of Array.from(viewers)) {
        const src = el.getAttribute('data-model-src')!;
        const capture = (el as HTMLElement & { toDataURL?: (type: string) => string }).toDataURL;
        if (src in out || typeof capture !== 'function') continue;
        try {
          const url = capture.call(el, 'image/png');
          if (url.startsWith('data:image/png;base64,')) out[src] = url;
        } catch {
          // A viewer that has not rendered yet has nothing to show.
        }
      }
      return out;
    },
  }),
});
