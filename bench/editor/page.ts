// Runs inside the benchmark page: opens a generated body in the rich editor
// or in a plain CodeMirror editor and measures opening and typing.
import { markdown } from '@codemirror/lang-markdown';
import { EditorState as CMState } from '@codemirror/state';
import { EditorView as CMView } from '@codemirror/view';
import { RichEditorCore } from '../../ui/src/editor/index';
import {
  buildBaseline,
  pendingPlaceholders,
  detectMarkdownStyle,
  serializeIncremental,
  type Baseline,
  parseMarkdownTree,
  treeToDocument,
} from '../../ui/src/markdown/index';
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
    longTasks.splice(0);
    // As the documents layer opens a file: the baseline first, then the editor on the same text.
    lastBaseline = buildBaseline(text).baseline;
    const core = new RichEditorCore(host(), { initialText: text, autoFocus: false });
    (window as unknown as { __core: RichEditorCore }).__core = core;
    lastCore = core;
    const built = performance.now();
    host().getBoundingClientRect();
    const painted = await afterPaint();
    editor = {
      destroy: () => core.destroy(),
      focusMiddle: () => {
        const middle = Math.floor(core.handle.getDocument()!.childCount / 2);
        // A paragraph near the middle, caret inside its text.
        // Far parts stand in runs: the paragraph nearest to the middle.
        const doc = core.handle.getDocument()!;
        let index = middle;
        for (let d = 0; d < doc.childCount; d++) {
          if (doc.child(Math.min(doc.childCount - 1, middle + d)).type.name === 'paragraph') {
            index = Math.min(doc.childCount - 1, middle + d);
            break;
          }
          if (doc.child(Math.max(0, middle - d)).type.name === 'paragraph') {
            index = Math.max(0, middle - d);
            break;
          }
        }
        core.handle.revealBlockLine(index, 0, 20, '', { focus: true });
      },
    };
    const parsedAt = await allParsed(() => core.handle.getDocument(), start);
    return {
      blocks,
      bytes: text.length,
      build: built - start,
      open: painted - start,
      firstPaint: painted - start,
      allParsed: parsedAt,
      longestTask: longTasks.reduce((a, b) => Math.max(a, b), 0),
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
let lastBaseline: Baseline | null = null;
let lastCore: RichEditorCore | null = null;

// Long tasks of the page while a document opens and its sections are parsed in the background.
const longTasks: number[] = [];
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) longTasks.push(entry.duration);
}).observe({ type: 'longtask', buffered: false });

/** Time from `start` until the editor's document holds no source placeholder (polled once a frame). */
async function allParsed(doc: () => import('prosemirror-model').Node | null, start: number) {
  for (;;) {
    const current = doc();
    if (current && pendingPlaceholders(current) === 0) return performance.now() - start;
    if (performance.now() - start > 180000) return Number.NaN;
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
}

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

/** Time to write the document after one paragraph in its middle was edited, as a save does. */
function saveAfterEdit(): number {
  const view = lastCore!.__test.view!;
  // Where the keys were typed: the paragraph near the middle.
  view.dispatch(view.state.tr.insertText('edited ', view.state.selection.from));
  const t0 = performance.now();
  const text = serializeIncremental(view.state.doc, lastBaseline!, detectMarkdownStyle(lastText));
  const elapsed = performance.now() - t0;
  if (text.length < lastText.length) throw new Error('the save lost text');
  return elapsed;
}

Object.assign(window, {
  bench: {
    open,
    saveAfterEdit,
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
