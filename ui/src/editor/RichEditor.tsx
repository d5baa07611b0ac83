import { forwardRef, useImperativeHandle, useLayoutEffect, useRef } from 'react';
import type { RichEditorHandle } from './core/handle';
import type { RichEditorProps } from './core/props';
import { RichEditorCore } from './core/rich-editor-core';

/**
 * The rich editor component. The document is built from `initialText` once,
 * on mount; the shell re-creates the component to load another text.
 */
export const RichEditor = forwardRef<RichEditorHandle | null, RichEditorProps>(
  function RichEditor(props, ref) {
    const hostRef = useRef<HTMLDivElement>(null);
    const coreRef = useRef<RichEditorCore | null>(null);
    const propsRef = useRef(props);
    propsRef.current = props;

    // Created in a layout effect so that the handle below already sees it.
    useLayoutEffect(() => {
      const core = new RichEditorCore(hostRef.current!, propsRef.current);
      coreRef.current = core;
      return () => {
        core.destroy();
        if (coreRef.current === core) coreRef.current = null;
      };
    }, []);

    useLayoutEffect(() => {
      coreRef.current?.setProps(props);
    });

    useImperativeHandle(ref, () => coreRef.current!.handle, []);

    return (
      <div
        ref={hostRef}
        className={props.mode === 'browse' ? 'editor-host is-browse' : 'editor-host'}
      />
    );
  },
);
