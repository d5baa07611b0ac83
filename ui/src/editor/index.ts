export { RichEditor, type RichEditorHandle } from './RichEditor';
export { RichEditorCore, HISTORY_DEPTH } from './rich-editor-core';
export type {
  EditorMode,
  ModelViewerSupport,
  PreviewService,
  RichEditorProps,
} from './rich-editor-props';
export type { CaretAnchor } from './caret-anchor';
export type {
  EditorNodeView,
  NodeViewContext,
  NodeViewFactories,
  NodeViewFactory,
} from './node-view-registry';
export { FORMAT_IDS, formatCommand, type FormatId } from './commands/format';
export { DEFAULT_EDITOR_SHORTCUTS, acceleratorOf } from './accelerator';
export { BUILTIN_MESSAGES, builtinMessage, type MessageFunction } from './messages';
export { anchorSlug } from './anchor-slug';
