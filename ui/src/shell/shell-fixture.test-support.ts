// A document manager over the real browser adapter with in-memory storage, and a rich editor made of a
// real ProseMirror state without a view, for tests that run without a page.
import { EditorState } from 'prosemirror-state';
import { BrowserHostAdapter } from '../host-adapter/browser-adapter';
import { manualClock, MemoryStorage } from '../host-adapter/memory-storage.test-support';
import { markdownToDocument } from '../markdown';
import {
  ShellController,
  type RichPort,
  type ShellOptions,
  type ShellSettings,
} from './shell-controller';

export class StateRichEditor implements RichPort {
  state: EditorState;
  undone: EditorState[] = [];
  history: EditorState[] = [];
  constructor(
    body: string,
    private readonly onChange: () => void,
  ) {
    this.state = EditorState.create({ doc: markdownToDocument(body) });
  }
  flushPendingInput(): void {}
  getDocument() {
    return this.state.doc;
  }
  setText(body: string): boolean {
    try {
      this.state = EditorState.create({ doc: markdownToDocument(body) });
      return true;
    } catch {
      return false;
    }
  }
  /** Replaces the text of top-level block `index`, as typing would. */
  editBlock(index: number, text: string): void {
    let pos = 0;
    for (let i = 0; i < index; i++) pos += this.state.doc.child(i).nodeSize;
    const block = this.state.doc.child(index);
    this.history.push(this.state);
    this.state = this.state.apply(
      this.state.tr.insertText(text, pos + 1, pos + block.nodeSize - 1),
    );
    this.onChange();
  }
  focus(): void {}
  undo(): boolean {
    const previous = this.history.pop();
    if (!previous) return false;
    this.undone.push(this.state);
    this.state = previous;
    this.onChange();
    return true;
  }
  redo(): boolean {
    const next = this.undone.pop();
    if (!next) return false;
    this.history.push(this.state);
    this.state = next;
    this.onChange();
    return true;
  }
  format(): boolean {
    return false;
  }
  toggleLink(): boolean {
    return false;
  }
  getCaretAnchor() {
    return null;
  }
  revealBlock(): boolean {
    return true;
  }
  revealAnchor(): boolean {
    return false;
  }
  insertImageFiles(): boolean {
    return false;
  }
}

export interface Fixture {
  host: BrowserHostAdapter;
  shell: ShellController;
  clock: ReturnType<typeof manualClock>;
  /** Answers for the adapter's path prompts (save as, open), taken in order. */
  prompts: (string | null)[];
  /** The rich editor of the current generation (created on first use, as the page would). */
  rich(): StateRichEditor;
  /** Writes a file as another program would, one millisecond later than anything before. */
  writeOutside(path: string, content: string): number;
  content(path: string): string | undefined;
  mtime(path: string): number;
}

export function shellFixture(
  files: Record<string, string> = {},
  settings: Partial<ShellSettings> = {},
  options: Pick<ShellOptions, 'warmEditor' | 'setTimer'> = {},
): Fixture {
  const clock = manualClock();
  const prompts: (string | null)[] = [];
  const page = {
    prompt: () => (prompts.length ? prompts.shift()! : null),
    addEventListener() {},
    removeEventListener() {},
    document: { title: '' },
  } as unknown as Window;
  const host = new BrowserHostAdapter(page, { storage: new MemoryStorage(), now: clock.now });
  for (const [path, content] of Object.entries(files)) host.store.write(path, content);
  clock.advance(1);
  const shell = new ShellController({
    host,
    settings,
    writeClipboard: async () => undefined,
    ...options,
  });
  let current: { generation: number; editor: StateRichEditor } | null = null;
  return {
    host,
    shell,
    clock,
    prompts,
    rich() {
      const state = shell.getState();
      if (!current || current.generation !== state.generation) {
        current = {
          generation: state.generation,
          editor: new StateRichEditor(state.richInitial, shell.richChanged),
        };
        shell.attachRich(current.editor);
      }
      return current.editor;
    },
    writeOutside(path, content) {
      clock.advance(1);
      return host.store.write(path, content).mtime;
    },
    content: (path) => host.store.content(path),
    mtime: (path) => host.store.stat(path).mtime,
  };
}
