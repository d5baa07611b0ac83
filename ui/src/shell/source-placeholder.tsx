// A plain text area standing in for the source editor until the CodeMirror one is part of the build.
// It keeps the same props and handle, so the shell does not change when the real one replaces it.
import { forwardRef, useEffect, useImperativeHandle, useRef } from 'react';

export interface SourceEditorProps {
  text: string;
  onChange(text: string): void;
  readOnly?: boolean;
  onCaret?(pos: { line: number; column: number }): void;
  onScroll?(topLine: number): void;
  wrap?: boolean;
  lineNumbers?: boolean;
}

export interface SourceEditorHandle {
  getText(): string;
  setText(text: string): void;
  focus(): void;
  setCaret(line: number, column: number): void;
  scrollToLine(line: number): void;
  setMirrorLines(from: number, to: number): void;
  undo(): boolean;
  redo(): boolean;
  readonly view: unknown;
}

const LINE_HEIGHT = 22;

/** Offset of a 1-based line and column in a text whose breaks are \n, \r\n or \r. */
function offsetOf(text: string, line: number, column: number): number {
  let offset = 0;
  for (let current = 1; current < line; current++) {
    const next = text.slice(offset).search(/\r\n|\n|\r/);
    if (next < 0) return text.length;
    offset += next + (text.startsWith('\r\n', offset + next) ? 2 : 1);
  }
  const end = text.slice(offset).search(/\r\n|\n|\r/);
  const lineLength = end < 0 ? text.length - offset : end;
  return offset + Math.min(Math.max(0, column - 1), lineLength);
}

function positionOf(text: string, offset: number): { line: number; column: number } {
  const before = text.slice(0, offset);
  const lines = before.split(/\r\n|\n|\r/);
  return { line: lines.length, column: Array.from(lines[lines.length - 1]).length + 1 };
}

/**
 * A text area hands back its text with "\n" breaks only. A text whose breaks were all "\r\n" gets
 * them back, so the placeholder does not rewrite the line endings of a whole file.
 */
function restoreBreaks(value: string, crlf: boolean): string {
  return crlf ? value.replace(/\r?\n/g, '\r\n') : value;
}

function usesCrlf(text: string): boolean {
  return text.includes('\r\n') && !/(^|[^\r])\n/.test(text);
}

export const SourceEditor = forwardRef<SourceEditorHandle, SourceEditorProps>(
  function SourceEditor(props, ref) {
    const area = useRef<HTMLTextAreaElement>(null);
    const propsRef = useRef(props);
    propsRef.current = props;
    const crlf = useRef(usesCrlf(props.text));
    const text = () => restoreBreaks(area.current?.value ?? '', crlf.current);

    useEffect(() => {
      const element = area.current;
      if (element && text() !== props.text) {
        crlf.current = usesCrlf(props.text);
        element.value = props.text;
      }
    }, [props.text]);

    const reportCaret = () => {
      const element = area.current;
      if (element) propsRef.current.onCaret?.(positionOf(element.value, element.selectionStart));
    };

    useImperativeHandle(
      ref,
      () => ({
        getText: text,
        setText: (next: string) => {
          crlf.current = usesCrlf(next);
          if (area.current) area.current.value = next;
        },
        focus: () => area.current?.focus(),
        setCaret: (line: number, column: number) => {
          const element = area.current;
          if (!element) return;
          const offset = offsetOf(element.value, line, column);
          element.setSelectionRange(offset, offset);
          reportCaret();
        },
        scrollToLine: (line: number) => {
          if (area.current) area.current.scrollTop = Math.max(0, (line - 1) * LINE_HEIGHT);
        },
        setMirrorLines: () => undefined,
        undo: () => area.current?.ownerDocument.execCommand('undo') ?? false,
        redo: () => area.current?.ownerDocument.execCommand('redo') ?? false,
        view: null,
      }),
      [],
    );

    return (
      <textarea
        ref={area}
        className="md-source-text"
        defaultValue={props.text}
        readOnly={props.readOnly}
        spellCheck={false}
        wrap={props.wrap === false ? 'off' : 'soft'}
        onInput={() => propsRef.current.onChange(text())}
        onSelect={reportCaret}
        onKeyUp={reportCaret}
        onClick={reportCaret}
        onScroll={(event) =>
          propsRef.current.onScroll?.(Math.floor(event.currentTarget.scrollTop / LINE_HEIGHT) + 1)
        }
      />
    );
  },
);
