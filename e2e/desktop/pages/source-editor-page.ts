// Injected into the program's window: the source editor over a body, with
// what it reports kept for the test to read.
import { SourceEditorCore } from '../../../ui/src/source/source-editor-core';

let editor: SourceEditorCore | null = null;
const changes: string[] = [];

function mount(text: string, line: number, column: number): boolean {
  editor?.destroy();
  changes.length = 0;
  let host = document.getElementById('source-test-host');
  if (!host) {
    host = document.createElement('div');
    host.id = 'source-test-host';
    host.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:#fff;';
    document.body.appendChild(host);
  }
  editor = new SourceEditorCore(host, { text, onChange: (t) => changes.push(t) });
  editor.setCaret(line, column, { focus: true });
  return editor.view.hasFocus;
}

Object.assign(window, {
  sourceEditorTest: {
    mount,
    text: () => editor?.getText() ?? null,
    lastChange: () => changes[changes.length - 1] ?? null,
    shownLines: () =>
      Array.from(document.querySelectorAll('#source-test-host .cm-line')).map((l) => l.textContent),
  },
});
