/**
 * The editor's plugin order, by slot. A plugin's place decides which one
 * sees a key or event first, so features name the slot they take instead
 * of an index; slots no feature fills yet are where later features attach.
 */
export const PLUGIN_ORDER = [
  'history',
  // Placeholders for far-away blocks decorate before any other plugin looks at them.
  'windowing',
  'input-method',
  'links',
  'previews',
  'code-highlight',
  'tables',
  'mirror',
  'block-drag',
  'find',
  'image-layout',
  'heading-markers',
  'inline-delimiters',
  'image-import',
  'shortcuts',
  'keymap',
  'base-keymap',
  'wiki-links',
  // Follows the rendered window: what is near is unfolded and parsed, what is far folded.
  'sections',
] as const;

export type PluginSlot = (typeof PLUGIN_ORDER)[number];

/** Plugins sorted by slot; plugins of one slot keep the order they were given in. */
export function orderPlugins<T extends { slot: PluginSlot }>(plugins: readonly T[]): T[] {
  const rank = (slot: PluginSlot) => PLUGIN_ORDER.indexOf(slot);
  return plugins
    .map((entry, index) => ({ entry, index }))
    .sort((a, b) => rank(a.entry.slot) - rank(b.entry.slot) || a.index - b.index)
    .map(({ entry }) => entry);
}
