// The source editor the shell mounts.
export { SourceEditor, type SourceEditorHandle } from '../source';
