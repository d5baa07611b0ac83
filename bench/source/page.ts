// Runs inside the benchmark page (Chromium, or injected into the real
// program's window): opens a generated body in the source editor and times
// how long until it can be typed into, and each keystroke from key-down to
// the paint that shows it.
import { markdown } from '@codemirror/lang-markdown';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { SourceEditorCore } from '../../ui/src/source/source-editor-core';
import { generateBody } from '../editor/body-generator';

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

/** `source`: the source editor; `plain`: a bare CodeMirror view with Markdown, the reference. */
type Kind = 'source' | 'plain';

let editor: { view: EditorView; destroy(): void; flush(): void } | null = null;
let changes = 0;

function host(): HTMLElement {
  let el = document.getElementById('source-bench-host');
  if (!el) {
    el = document.createElement('div');
    el.id = 'source-bench-host';
    el.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:#fff;height:100vh;';
    document.body.appendChild(el);
  }
  return el;
}

/**
 * Opens a body of about `bytes` and puts the caret in its middle line;
 * editable = from the start until the first paint with the caret there.
 */
async function open(bytes: number, kind: Kind = 'source') {
  const { text } = generateBody(bytes);
  editor?.destroy();
  changes = 0;
  const start = performance.now();
  if (kind === 'source') {
    const core = new SourceEditorCore(host(), {
      text,
      lineNumbers: true,
      onChange: () => changes++,
    });
    editor = core;
  } else {
    const view = new EditorView({
      parent: host(),
      state: EditorState.create({ doc: text, extensions: [markdown()] }),
    });
    view.dom.style.height = '100%';
    editor = { view, destroy: () => view.destroy(), flush: () => {} };
  }
  const view = editor.view;
  timeEditorWork(view);
  const middle = view.state.doc.line(Math.floor(view.state.doc.lines / 2));
  view.dispatch({
    selection: { anchor: middle.from + Math.min(20, middle.length) },
    effects: EditorView.scrollIntoView(middle.from, { y: 'center' }),
  });
  view.focus();
  const built = performance.now();
  const painted = await afterPaint();
  return {
    bytes: text.length,
    lines: view.state.doc.lines,
    build: built - start,
    editable: painted - start,
    focused: view.hasFocus && view.contentDOM.contentEditable === 'true',
  };
}

/**
 * Adds up the time the editor itself spends on each key: applying the
 * transaction to its view and the measuring pass (DOM layout reads) after it.
 */
let editorWork = 0;
function timeEditorWork(view: EditorView) {
  const timed = view as unknown as Record<'update' | 'measure', (...args: unknown[]) => void>;
  for (const name of ['update', 'measure'] as const) {
    const original = timed[name].bind(view);
    timed[name] = (...args: unknown[]) => {
      const t0 = performance.now();
      try {
        original(...args);
      } finally {
        editorWork += performance.now() - t0;
      }
    };
  }
}

// Per key: from key-down to the paint of the frame that shows it, and to the
// end of the work the key caused (input handling, the editor's update and
// the layout it needs), measured in a task queued behind the key's own.
const samples: { toPaint: number; toWork: number; editor: number }[] = [];
window.addEventListener(
  'keydown',
  () => {
    const t0 = performance.now();
    editorWork = 0;
    const sample = { toPaint: 0, toWork: 0, editor: 0 };
    setTimeout(() => {
      host().getBoundingClientRect();
      void document.body.offsetHeight;
      sample.toWork = performance.now() - t0;
    }, 0);
    void afterPaint().then((t) => {
      sample.toPaint = t - t0;
      sample.editor = editorWork;
      samples.push(sample);
    });
  },
  true,
);

/** Whether the typed characters arrived in the middle of the text, and the change reports after a pause. */
function typedCheck(expected: string) {
  const ed = editor!;
  const line = ed.view.state.doc.lineAt(ed.view.state.selection.main.head);
  return { inLine: line.text.includes(expected), line: line.number, changes };
}

Object.assign(window, {
  sourceBench: {
    open,
    takeSamples: () => samples.splice(0),
    sampleCount: () => samples.length,
    typedCheck,
    flushCount: () => {
      editor?.flush();
      return changes;
    },
    close: () => {
      editor?.destroy();
      editor = null;
      host().remove();
    },
  },
  sourceBenchReady: true,
});
