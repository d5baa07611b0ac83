import type { EditorView } from '@codemirror/view';
import type { SourceCaret, TextRange } from './source-editor-core';

/** What the shell calls on the source editor. */
export interface SourceEditorHandle {
  /** The exact body (a change still waiting to be reported is reported first). */
  getText(): string;
  /** Replaces the body; undo does not reach back into the text before. */
  setText(text: string): void;
  focus(): void;
  setCaret(line: number, column: number, options?: { focus?: boolean }): void;
  scrollToLine(line: number): void;
  /** Mirrors the rich selection on lines from…to; from > to clears. */
  setMirrorLines(from: number, to: number): void;
  undo(): boolean;
  redo(): boolean;
  /** Reports a change still waiting for a pause in typing (large bodies), now. */
  flush(): void;
  caret(): SourceCaret;
  switchPosition(): SourceCaret;
  topLine(): number;
  scrollTopForLine(line: number): number;
  scrollElement(): HTMLElement;
  selectionRange(): { start: number; end: number };
  selectionLines(): { startLine: number; endLine: number };
  selectAll(): void;
  insertText(text: string): void;
  setFindHits(hits: readonly TextRange[], active: number): void;
  selectRange(range: TextRange): void;
  readonly view: EditorView;
}
