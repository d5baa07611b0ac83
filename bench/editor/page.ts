// Runs inside the benchmark page: opens a generated body in the rich editor
// or in a plain CodeMirror editor and measures opening and typing.
import { markdown } from '@codemirror/lang-markdown';
import { EditorState as CMState } from '@codemirror/state';
import { EditorView as CMView } from '@codemirror/view';
import { RichEditorCore } from '../../ui/src/editor/index';
import { parseMarkdownTree, treeToDocument } from '../../ui/src/markdown/index';
import { generateBody } from './body-generator';

type Kind = 'rich' | 'codemirror';

/** Resolves after the next frame has been painted. */
function afterPaint(): Promise<number> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(null);
    }),
  );
}

const host = () => document.getElementById('host')!;
let editor: { destroy(): void; focusMiddle(): void } | null = null;

async function open(kind: Kind, bytes: number) {
  const { text, blocks } = generateBody(bytes);
  lastText = text;
  const start = performance.now();
  if (kind === 'rich') {
    const core = new RichEditorCore(host(), { initialText: text, autoFocus: false });
    (window as unknown as { __core: RichEditorCore }).__core = core;
    const built = performance.now();
    host().getBoundingClientRect();
    const painted = await afterPaint();
    editor = {
      destroy: () => core.destroy(),
      focusMiddle: () => {
        const middle = Math.floor(core.handle.getDocument()!.childCount / 2);
        // A paragraph near the middle, caret inside its text.
        let index = middle;
        while (core.handle.getDocument()!.child(index).type.name !== 'paragraph') index++;
        core.handle.revealBlockLine(index, 0, 20, '', { focus: true });
      },
    };
    return {
      blocks,
      bytes: text.length,
      build: built - start,
      open: painted - start,
      firstPaint: painted - start,
    };
  }
  const view = new CMView({
    parent: host(),
    state: CMState.create({ doc: text, extensions: [markdown()] }),
  });
  const built = performance.now();
  const painted = await afterPaint();
  editor = {
    destroy: () => view.destroy(),
    focusMiddle: () => {
      const line = view.state.doc.line(Math.floor(view.state.doc.lines / 2));
      view.dispatch({
        selection: { anchor: line.from + Math.min(20, line.length) },
        scrollIntoView: true,
      });
      view.focus();
    },
  };
  return {
    blocks,
    bytes: text.length,
    build: built - start,
    open: painted - start,
    firstPaint: painted - start,
  };
}

let lastText = '';

/** Where the rich editor's opening went: parsing, mapping to the document, the view. */
function measures() {
  const entries = performance.getEntriesByType('measure');
  const last = (name: string) => entries.filter((e) => e.name === name).pop()?.duration ?? 0;
  const t0 = performance.now();
  const tree = parseMarkdownTree(lastText);
  const t1 = performance.now();
  treeToDocument(tree, lastText);
  const t2 = performance.now();
  const documentTotal = last('editor:document');
  const view = last('editor:view');
  // Parsing and mapping are re-run here to split the document time between them.
  const share = (t1 - t0) / Math.max(0.001, t2 - t0);
  return {
    parse: documentTotal * share,
    document: documentTotal * (1 - share),
    view,
    total: documentTotal + view,
  };
}

// Keystroke timing: from key-down to the paint of the frame that shows it,
// and to the end of the work the key caused (input handling plus layout).
const samples: { toPaint: number; toLayout: number }[] = [];
window.addEventListener(
  'keydown',
  () => {
    const t0 = performance.now();
    const sample = { toPaint: 0, toLayout: 0 };
    setTimeout(() => {
      host().getBoundingClientRect();
      document.body.offsetHeight;
      sample.toLayout = performance.now() - t0;
    }, 0);
    void afterPaint().then((t) => {
      sample.toPaint = t - t0;
      samples.push(sample);
    });
  },
  true,
);

Object.assign(window, {
  bench: {
    open,
    measures,
    focusMiddle: () => editor?.focusMiddle(),
    takeSamples: () => samples.splice(0),
    close: () => {
      editor?.destroy();
      editor = null;
      host().innerHTML = '';
    },
  },
  benchReady: true,
});
