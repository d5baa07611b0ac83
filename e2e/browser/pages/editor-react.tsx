// Mounts the rich editor component with React for the component tests.
import { createElement, createRef } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import {
  RichEditor,
  type RichEditorHandle,
  type RichEditorProps,
} from '../../../ui/src/editor/index';

let root: Root | null = null;
export const handle = createRef<RichEditorHandle | null>();
export const events = { changes: 0 };

export function render(props: Partial<RichEditorProps>): void {
  const host = document.getElementById('host')!;
  root ??= createRoot(host);
  const full: RichEditorProps = {
    initialText: '',
    onChange: () => events.changes++,
    ...props,
  };
  flushSync(() => root!.render(createElement(RichEditor, { ...full, ref: handle })));
}

export function unmount(): void {
  flushSync(() => root?.unmount());
  root = null;
}
