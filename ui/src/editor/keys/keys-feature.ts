import type { FeatureFactory } from '../core/feature';
import { baseKeys, editorKeymap } from './editor-keymap';
import { userShortcuts } from './user-shortcuts';

/** The user's format shortcuts, the editor's keys and the platform's base keymap. */
export const keysFeature: FeatureFactory = (ctx) => {
  const isComposing = () => ctx.composition.composing;
  return {
    name: 'keys',
    plugins: () => [
      {
        slot: 'shortcuts',
        plugin: userShortcuts({
          shortcuts: () => ctx.props().shortcuts?.(),
          claimedShortcuts: () => ctx.props().claimedShortcuts?.() ?? [],
          isComposing,
          run: (id) => ctx.runCommand(id),
        }),
      },
      { slot: 'keymap', plugin: editorKeymap(isComposing) },
      { slot: 'base-keymap', plugin: baseKeys(isComposing) },
    ],
  };
};
