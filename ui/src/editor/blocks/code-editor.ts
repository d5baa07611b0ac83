/**
 * The CodeMirror editor embedded in a code block while it is being edited.
 * It holds no document of its own: every change goes to the rich editor,
 * and changes of the node from outside are pushed back in.
 */
import {
  autocompletion,
  closeBrackets,
  closeBracketsKeymap,
  completeAnyWord,
  completionKeymap,
} from '@codemirror/autocomplete';
import { defaultKeymap, indentLess, indentMore } from '@codemirror/commands';
import { bracketMatching, indentUnit } from '@codemirror/language';
import { Annotation, EditorState, RangeSetBuilder, type Extension } from '@codemirror/state';
import {
  Decoration,
  EditorView,
  ViewPlugin,
  keymap,
  type DecorationSet,
  type KeyBinding,
  type ViewUpdate,
} from '@codemirror/view';
import { highlightCode, highlightNow, lineCommentToken } from '../../render/previews/index';
import { toggleLineCommentEdits } from './line-comments';

/** Marks transactions that carry the node's text from outside. */
const fromOutside = Annotation.define<boolean>();

export type ChangeReason = 'input' | 'comment' | 'compose';

export interface CodeEditorHooks {
  /** The code editor's whole text changed for `reason`. */
  changed(text: string, reason: ChangeReason): void;
  undo(): void;
  redo(): void;
  leave(side: 'before' | 'after'): void;
  language(): string | null;
  commentKey(): string;
  noLineComment(): void;
  label: string;
}

const HIGHLIGHT_DELAY_MS = 120;

function highlighter(language: () => string | null): Extension {
  return ViewPlugin.fromClass(
    class {
      decorations: DecorationSet = Decoration.none;
      private timer: ReturnType<typeof setTimeout> | null = null;
      constructor(readonly view: EditorView) {
        this.decorations = this.build(highlightNow(language(), view.state.doc.toString()));
        this.schedule();
      }
      update(update: ViewUpdate) {
        if (update.docChanged) {
          this.decorations = this.decorations.map(update.changes);
          this.schedule();
        }
      }
      schedule() {
        if (this.timer !== null) clearTimeout(this.timer);
        this.timer = setTimeout(() => {
          this.timer = null;
          const text = this.view.state.doc.toString();
          void highlightCode(language(), text).then((tokens) => {
            if (this.view.state.doc.toString() !== text) return;
            this.decorations = this.build(tokens);
            this.view.dispatch({});
          });
        }, HIGHLIGHT_DELAY_MS);
      }
      build(tokens: ReturnType<typeof highlightNow>): DecorationSet {
        const builder = new RangeSetBuilder<Decoration>();
        for (const t of tokens ?? []) {
          if (t.to > t.from)
            builder.add(t.from, t.to, Decoration.mark({ class: `md-hl-${t.kind}` }));
        }
        return builder.finish();
      }
      destroy() {
        if (this.timer !== null) clearTimeout(this.timer);
      }
    },
    { decorations: (plugin) => plugin.decorations },
  );
}

/** "Mod+;" in the settings' form becomes CodeMirror's "Mod-;". */
const cmKey = (accel: string) => accel.replace(/\+(?=.)/g, '-');

export class CodeEditor {
  readonly view: EditorView;
  private composing = false;

  constructor(parent: HTMLElement, text: string, hooks: CodeEditorHooks) {
    const comment = (view: EditorView) => {
      const token = lineCommentToken(hooks.language());
      if (!token) {
        hooks.noLineComment();
        return true;
      }
      const { from, to } = view.state.selection.main;
      const edits = toggleLineCommentEdits(view.state.doc.toString(), from, to, token);
      view.dispatch({ changes: edits, userEvent: 'comment' });
      return true;
    };
    const keys: KeyBinding[] = [
      { key: 'Mod-z', run: () => (hooks.undo(), true) },
      { key: 'Mod-Shift-z', run: () => (hooks.redo(), true) },
      { key: 'Mod-y', run: () => (hooks.redo(), true) },
      { key: 'Escape', run: () => (hooks.leave('after'), true) },
      {
        key: 'ArrowUp',
        run: (v) => (v.state.selection.main.head === 0 ? (hooks.leave('before'), true) : false),
      },
      {
        key: 'ArrowDown',
        run: (v) =>
          v.state.selection.main.head === v.state.doc.length ? (hooks.leave('after'), true) : false,
      },
      { key: cmKey(hooks.commentKey()), run: comment },
    ];
    this.view = new EditorView({
      parent,
      state: EditorState.create({
        doc: text,
        extensions: [
          keymap.of([
            ...keys,
            ...closeBracketsKeymap,
            ...completionKeymap,
            { key: 'Tab', run: indentMore, shift: indentLess },
            ...defaultKeymap.filter((b) => b.key !== 'Mod-/'),
          ]),
          EditorState.tabSize.of(4),
          indentUnit.of('    '),
          EditorView.lineWrapping,
          bracketMatching(),
          closeBrackets(),
          autocompletion({ override: [completeAnyWord], activateOnTyping: true }),
          highlighter(hooks.language),
          EditorView.editorAttributes.of({ class: 'md-code-cm md-code-cm-editor' }),
          EditorView.contentAttributes.of({
            'aria-label': hooks.label,
            spellcheck: 'false',
            autocapitalize: 'off',
            autocorrect: 'off',
            translate: 'no',
          }),
          EditorView.domEventHandlers({
            beforeinput: (event) => {
              if (event.inputType === 'historyUndo')
                return (hooks.undo(), event.preventDefault(), true);
              if (event.inputType === 'historyRedo')
                return (hooks.redo(), event.preventDefault(), true);
              return false;
            },
            compositionstart: () => void (this.composing = true),
            compositionend: () => void (this.composing = false),
          }),
          EditorView.updateListener.of((update) => {
            if (!update.docChanged) return;
            if (update.transactions.some((tr) => tr.annotation(fromOutside))) return;
            const reason: ChangeReason = update.transactions.some((tr) => tr.isUserEvent('comment'))
              ? 'comment'
              : update.transactions.some((tr) => tr.isUserEvent('input.type.compose'))
                ? 'compose'
                : 'input';
            hooks.changed(update.state.doc.toString(), reason);
          }),
        ],
      }),
    });
  }

  get isComposing(): boolean {
    return this.composing || this.view.composing;
  }

  /** Replaces the text with `text` from outside, keeping the selection mapped. */
  setText(text: string): void {
    const old = this.view.state.doc.toString();
    if (old === text) return;
    let start = 0;
    while (start < old.length && start < text.length && old[start] === text[start]) start++;
    let end = 0;
    while (
      end < old.length - start &&
      end < text.length - start &&
      old[old.length - 1 - end] === text[text.length - 1 - end]
    )
      end++;
    this.view.dispatch({
      changes: { from: start, to: old.length - end, insert: text.slice(start, text.length - end) },
      annotations: fromOutside.of(true),
    });
  }

  focus(offset: number): void {
    const at = Math.max(0, Math.min(offset, this.view.state.doc.length));
    this.view.dispatch({ selection: { anchor: at } });
    this.view.focus();
  }

  destroy(): void {
    this.view.destroy();
  }
}
