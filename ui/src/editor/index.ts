export { RichEditor } from './RichEditor';
export type { RichEditorHandle, SourceMap } from './core/handle';
export type { EditorMode, RichEditorProps } from './core/props';
export { RichEditorCore } from './core/rich-editor-core';
export { afterNextPaint } from './core/after-next-paint';
export { prepareFirstLayout } from './layout/first-layout-warmup';
export { HISTORY_DEPTH } from './history/history-feature';
export type { CaretAnchor } from './layout/caret-anchor';
export type { BlockRange } from './layout/mirror-blocks';
export type {
  EditorNodeView,
  NodeViewContext,
  NodeViewFactories,
  NodeViewFactory,
} from './views/node-view-registry';
export type { EditorContext, EditorFeature, FeatureFactory } from './core/feature';
export { FORMAT_IDS, formatCommand, type FormatId } from './commands/format';
export { DEFAULT_EDITOR_SHORTCUTS, acceleratorOf } from './keys/accelerator';
export type { LinkPrompt } from './commands/link-command';
