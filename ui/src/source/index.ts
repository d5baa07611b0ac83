export { SourceEditor, type SourceEditorHandle, type SourceEditorProps } from './SourceEditor';
export {
  SourceEditorCore,
  type SourceCaret,
  type SourceEditorOptions,
  type TextRange,
} from './source-editor-core';
export {
  toDisplayForm,
  fromDisplayForm,
  choosePlaceholder,
  type DisplayForm,
  type Displayed,
} from './display-form';
export * from './split-mappings';
export { createSplitSync, type SplitSync, type SplitSyncOptions } from './split-sync';
