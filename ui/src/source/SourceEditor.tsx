import {
  forwardRef,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  type MutableRefObject,
} from 'react';
import { SourceEditorCore, type SourceEditorOptions } from './source-editor-core';
import type { SourceEditorHandle } from './source-editor-handle';

export type { SourceEditorHandle };

export interface SourceEditorProps extends SourceEditorOptions {
  className?: string;
}

/** The editor's options from the current props; callbacks always reach the latest props. */
function optionsOf(props: MutableRefObject<SourceEditorProps>): SourceEditorOptions {
  const p = props.current;
  return {
    text: p.text,
    readOnly: p.readOnly,
    wrap: p.wrap,
    lineNumbers: p.lineNumbers,
    plainText: p.plainText,
    findHits: p.findHits,
    findActive: p.findActive,
    revealRange: p.revealRange,
    t: p.t,
    onChange: (text) => props.current.onChange?.(text),
    onCaret: (caret, total) => props.current.onCaret?.(caret, total),
    onScroll: (line) => props.current.onScroll?.(line),
    onFocusChange: (focused) => props.current.onFocusChange?.(focused),
  };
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
      const core = new SourceEditorCore(hostRef.current!, optionsOf(propsRef));
      coreRef.current = core;
      return () => {
        core.destroy();
        if (coreRef.current === core) coreRef.current = null;
      };
    }, []);

    useLayoutEffect(() => {
      const core = coreRef.current;
      if (!core) return;
      core.setOptions(optionsOf(propsRef));
    });

    useImperativeHandle(ref, () => coreRef.current as SourceEditorHandle, []);

    return (
      <div
        ref={hostRef}
        className={props.className ? `source-host ${props.className}` : 'source-host'}
      />
    );
  },
);
