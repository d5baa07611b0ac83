// Mounts the source editor alone, or beside the rich editor with the split
// sync between them, for the source and split tests.
import { createElement, createRef } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { RichEditor, type RichEditorHandle } from '../../../ui/src/editor/index';
import {
  SourceEditor,
  createSplitSync,
  type SourceEditorHandle,
  type SourceEditorProps,
  type SplitSync,
} from '../../../ui/src/source/index';
import { frontMatterLineCount, splitFrontMatter } from '../../../ui/src/markdown/index';

let sourceRoot: Root | null = null;
let richRoot: Root | null = null;
export const source = createRef<SourceEditorHandle | null>();
export const rich = createRef<RichEditorHandle | null>();
export const log = { changes: [] as string[], carets: [] as { line: number; column: number }[] };
export let sync: SplitSync | null = null;
let currentProps: SourceEditorProps = { text: '' };

/**
 * (Re)renders the source editor with these props; changes and carets go to
 * `log`. Held as a document layer would: the text it reports becomes its `text`.
 */
export function renderSource(props: Partial<SourceEditorProps>): void {
  sourceRoot ??= createRoot(document.getElementById('source-pane')!);
  currentProps = {
    ...currentProps,
    onChange: (text) => {
      log.changes.push(text);
      currentProps.text = text;
    },
    onCaret: (caret) => log.carets.push(caret),
    ...props,
  };
  flushSync(() =>
    sourceRoot!.render(createElement(SourceEditor, { ...currentProps, ref: source })),
  );
}

/** Both panes over one file: the source shows the body, the rich editor its document. */
export function renderSplit(file: string): void {
  unmount();
  const draft = splitFrontMatter(file);
  renderSource({ text: draft.body, lineNumbers: true });
  richRoot = createRoot(document.getElementById('rich')!);
  flushSync(() =>
    richRoot!.render(createElement(RichEditor, { initialText: draft.body, ref: rich })),
  );
  sync = createSplitSync({
    rich: () => rich.current,
    source: () => source.current,
    richScroller: () => document.getElementById('rich-scroller'),
    styleSource: () => file,
    frontmatterLines: () => frontMatterLineCount(draft.frontmatter),
  });
}

export function unmount(): void {
  sync?.dispose();
  sync = null;
  flushSync(() => {
    sourceRoot?.unmount();
    richRoot?.unmount();
  });
  sourceRoot = null;
  richRoot = null;
  currentProps = { text: '' };
  log.changes = [];
  log.carets = [];
}
