import { forwardRef, useImperativeHandle, useLayoutEffect, useRef } from 'react';
import type { EditorView } from '@codemirror/view';
import { SourceEditorCore, type SourceCaret, type TextRange } from './source-editor-core';
import type { Translate } from './source-phrases';

export interface SourceEditorProps {
  /** The body as the document layer holds it, exactly (line breaks included). */
  text: string;
  /** The exact body after a user change, turned back from the display form. */
  onChange?(text: string): void;
  readOnly?: boolean;
  /** Caret in the body's lines: 1-based line and column (code points). */
  onCaret?(pos: SourceCaret, totalLines: number): void;
  /** The (fractional) 1-based body line at the top of the view. */
  onScroll?(topLine: number): void;
  onFocusChange?(focused: boolean): void;
  /** Soft wrap (on unless false). */
  wrap?: boolean;
  lineNumbers?: boolean;
  /** A plain-text file: no Markdown grammar. */
  plainText?: boolean;
  /** Find hits as offsets into `text`: their lines get "source-find" ("is-active" for `findActive`). */
  findHits?: readonly TextRange[];
  findActive?: number;
  /** When it changes, this range of `text` is selected and scrolled to the centre. */
  revealRange?: TextRange | null;
  /** The shell's translate function; the interface's current language otherwise. */
  t?: Translate;
  className?: string;
}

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

/**
 * The source editor component. The editor is created once, on mount; a `text`
 * different from the last one it reported replaces its content.
 */
export const SourceEditor = forwardRef<SourceEditorHandle | null, SourceEditorProps>(
  function SourceEditor(props, ref) {
    const hostRef = useRef<HTMLDivElement>(null);
    const coreRef = useRef<SourceEditorCore | null>(null);
    const propsRef = useRef(props);
    propsRef.current = props;

    useLayoutEffect(() => {
      const p = propsRef.current;
      const core = new SourceEditorCore(hostRef.current!, {
        ...p,
        onChange: (text) => propsRef.current.onChange?.(text),
        onCaret: (caret, total) => propsRef.current.onCaret?.(caret, total),
        onScroll: (line) => propsRef.current.onScroll?.(line),
        onFocusChange: (focused) => propsRef.current.onFocusChange?.(focused),
      });
      coreRef.current = core;
      return () => {
        core.destroy();
        if (coreRef.current === core) coreRef.current = null;
      };
    }, []);

    useLayoutEffect(() => {
      const core = coreRef.current;
      if (!core) return;
      core.setOptions({
        text: props.text,
        readOnly: props.readOnly,
        wrap: props.wrap,
        lineNumbers: props.lineNumbers,
        plainText: props.plainText,
        findHits: props.findHits,
        findActive: props.findActive,
        revealRange: props.revealRange,
        t: props.t,
        onChange: (text) => propsRef.current.onChange?.(text),
        onCaret: (caret, total) => propsRef.current.onCaret?.(caret, total),
        onScroll: (line) => propsRef.current.onScroll?.(line),
        onFocusChange: (focused) => propsRef.current.onFocusChange?.(focused),
      });
    });

    useImperativeHandle(ref, () => coreRef.current as SourceEditorCore, []);

    return (
      <div
        ref={hostRef}
        className={props.className ? `source-host ${props.className}` : 'source-host'}
      />
    );
  },
);
