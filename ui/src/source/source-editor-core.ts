// The source pane: a CodeMirror view over a body in its display form.
// Text goes in through `setText` (or a new `text` option) and comes back,
// turned back from the display form, through `onChange` and `getText`.
import { redo, undo } from '@codemirror/commands';
import { highlightSelectionMatches, search } from '@codemirror/search';
import { Compartment, EditorSelection, EditorState, type Extension } from '@codemirror/state';
import {
  EditorView,
  drawSelection,
  highlightActiveLineGutter,
  highlightSpecialChars,
  lineNumbers,
  type ViewUpdate,
} from '@codemirror/view';
import { onLocaleChange, translate } from '../settings/translate';
import {
  ESCAPED_SPACE,
  fromDisplayForm,
  shownOffsetToText,
  textOffsetsToShown,
  toDisplayForm,
  type DisplayForm,
} from './display-form';
import { exactLineBreaks } from './held-text';
import type { SourceEditorHandle } from './source-editor-handle';
import { LARGE_BODY_CHARS, largeBodyHighlight } from './large-body-highlight';
import {
  findLineRanges,
  lineMarks,
  lineMarksField,
  setFindLinesEffect,
  setMirrorLinesEffect,
} from './line-marks';
import { lineContinuation, sourceKeys } from './source-keys';
import { sourceHighlighting, sourceMarkdown } from './source-language';
import { sourcePhrases, type Translate } from './source-phrases';
import { sourceTheme } from './source-theme';

export interface SourceCaret {
  line: number;
  column: number;
}

/** A range of offsets into the body text. */
export interface TextRange {
  start: number;
  end: number;
}

export interface SourceEditorOptions {
  /** The body exactly as the document layer holds it: line breaks, escapes and all. */
  text: string;
  /**
   * The exact body after a user change, turned back from the display form.
   * Bodies over `IMMEDIATE_REPORT_LIMIT` report once typing pauses (and on blur).
   */
  onChange?: (text: string) => void;
  /** 1-based line and column (columns in code points) after every change of text or selection. */
  onCaret?: (caret: SourceCaret, totalLines: number) => void;
  /** The (fractional) 1-based line at the top of the view, after each scroll. */
  onScroll?: (topLine: number) => void;
  onFocusChange?: (focused: boolean) => void;
  readOnly?: boolean;
  /** Soft wrap; on unless false. */
  wrap?: boolean;
  lineNumbers?: boolean;
  /** Plain text: no Markdown grammar, no list continuation. */
  plainText?: boolean;
  /** Find hits (offsets into the body); their lines are marked, the active one apart. */
  findHits?: readonly TextRange[];
  findActive?: number;
  /** When it changes, this range (offsets into the body) is selected and scrolled to. */
  revealRange?: TextRange | null;
  /** The shell's translate function; the interface's current language otherwise. */
  t?: Translate;
}

/**
 * Bodies above this size report changes once typing pauses instead of on
 * every key: building the whole text of a body of many megabytes takes
 * longer than a frame.
 */
export const IMMEDIATE_REPORT_LIMIT = 1 << 20;
export const PAUSED_REPORT_DELAY_MS = 150;

function codePoints(text: string): number {
  let n = 0;
  for (const _ of text) n++;
  return n;
}

/** The offset in a line's text of a 1-based code-point column, clamped to the line's end. */
function offsetOfColumn(text: string, column: number): number {
  const end = text.endsWith('\r') ? text.length - 1 : text.length;
  let offset = 0;
  for (let n = 1; n < column && offset < end; n++) {
    const c = text.charCodeAt(offset);
    offset += c >= 0xd800 && c <= 0xdbff && offset + 1 < end ? 2 : 1;
  }
  return Math.min(offset, end);
}

export class SourceEditorCore implements SourceEditorHandle {
  readonly view: EditorView;
  private options: SourceEditorOptions;
  private form: DisplayForm;
  /** The text last taken in or reported; a `text` option equal to it is not a new text. */
  private known: string;
  private reportTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly language = new Compartment();
  private readonly wrapping = new Compartment();
  private readonly gutter = new Compartment();
  private readonly editable = new Compartment();
  private readonly phrases = new Compartment();
  private destroyed = false;
  private readonly stopLocale: () => void;
  private readonly onScrollEvent = () => this.options.onScroll?.(this.topLine());

  constructor(parent: HTMLElement, options: SourceEditorOptions) {
    this.options = options;
    const { shown, form } = toDisplayForm(options.text);
    this.form = form;
    this.known = options.text;
    this.view = new EditorView({
      parent,
      state: this.createState(shown),
    });
    this.view.scrollDOM.addEventListener('scroll', this.onScrollEvent, { passive: true });
    // Without a translate function of the shell's, the texts follow the interface language.
    this.stopLocale = onLocaleChange(() => {
      if (!this.options.t)
        this.view.dispatch({ effects: this.phrases.reconfigure(this.phraseExtensions()) });
    });
    this.applyFindOptions();
    if (options.revealRange) this.selectRange(options.revealRange);
  }

  private applyFindOptions(): void {
    if (this.options.findHits?.length)
      this.setFindHits(this.options.findHits, this.options.findActive ?? -1);
  }

  private t(): Translate {
    return this.options.t ?? translate;
  }

  private createState(shown: string): EditorState {
    const o = this.options;
    const extensions: Extension[] = [
      exactLineBreaks,
      this.language.of(this.languageExtensions(!!o.plainText, shown.length)),
      this.wrapping.of(o.wrap === false ? [] : EditorView.lineWrapping),
      this.gutter.of(o.lineNumbers ? [lineNumbers(), highlightActiveLineGutter()] : []),
      this.editable.of(this.editableExtensions(!!o.readOnly)),
      this.phrases.of(this.phraseExtensions()),
      drawSelection(),
      highlightSpecialChars(),
      sourceKeys(),
      search({ top: true }),
      highlightSelectionMatches(),
      lineMarks,
      sourceTheme,
      EditorView.updateListener.of((update) => this.onUpdate(update)),
    ];
    return EditorState.create({ doc: shown, extensions });
  }

  /**
   * The Markdown grammar, or for a body too large to parse quickly the
   * highlighting of the lines in view; nothing for plain text.
   */
  private languageExtensions(plainText: boolean, length: number): Extension {
    if (plainText) return [];
    return length > LARGE_BODY_CHARS
      ? [largeBodyHighlight, lineContinuation.of(true)]
      : [sourceMarkdown(), sourceHighlighting, lineContinuation.of(true)];
  }

  private editableExtensions(readOnly: boolean): Extension {
    return [EditorState.readOnly.of(readOnly), EditorView.editable.of(!readOnly)];
  }

  private phraseExtensions(): Extension {
    const t = this.t();
    return [
      sourcePhrases(t),
      EditorView.contentAttributes.of({
        'aria-label': t('source.aria'),
        spellcheck: 'false',
        autocorrect: 'off',
        autocapitalize: 'off',
      }),
    ];
  }

  private onUpdate(update: ViewUpdate): void {
    if (update.docChanged) this.scheduleReport();
    if (update.docChanged || update.selectionSet) this.reportCaret();
    if (update.focusChanged) {
      if (!update.view.hasFocus) this.flush();
      this.options.onFocusChange?.(update.view.hasFocus);
    }
  }

  private scheduleReport(): void {
    if (this.view.state.doc.length <= IMMEDIATE_REPORT_LIMIT) {
      this.report();
      return;
    }
    if (this.reportTimer !== null) clearTimeout(this.reportTimer);
    this.reportTimer = setTimeout(() => this.report(), PAUSED_REPORT_DELAY_MS);
  }

  private report(): void {
    if (this.reportTimer !== null) clearTimeout(this.reportTimer);
    this.reportTimer = null;
    if (this.destroyed) return;
    this.known = fromDisplayForm(this.view.state.doc.toString(), this.form);
    this.options.onChange?.(this.known);
  }

  /** Reports a change still waiting for a pause in typing, now. */
  flush(): void {
    if (this.reportTimer !== null) this.report();
  }

  private reportCaret(): void {
    if (this.options.onCaret) this.options.onCaret(this.caret(), this.view.state.doc.lines);
  }

  /** Takes new options: a new text replaces the content, the others reconfigure in place. */
  setOptions(options: SourceEditorOptions): void {
    const old = this.options;
    this.options = options;
    const effects = [];
    if (!!old.plainText !== !!options.plainText)
      effects.push(
        this.language.reconfigure(
          this.languageExtensions(!!options.plainText, this.view.state.doc.length),
        ),
      );
    if ((old.wrap !== false) !== (options.wrap !== false))
      effects.push(
        this.wrapping.reconfigure(options.wrap === false ? [] : EditorView.lineWrapping),
      );
    if (!!old.lineNumbers !== !!options.lineNumbers)
      effects.push(
        this.gutter.reconfigure(
          options.lineNumbers ? [lineNumbers(), highlightActiveLineGutter()] : [],
        ),
      );
    if (!!old.readOnly !== !!options.readOnly)
      effects.push(this.editable.reconfigure(this.editableExtensions(!!options.readOnly)));
    if (old.t !== options.t) effects.push(this.phrases.reconfigure(this.phraseExtensions()));
    if (effects.length) this.view.dispatch({ effects });
    if (options.text !== this.known) this.setText(options.text);
    if (old.findHits !== options.findHits || old.findActive !== options.findActive)
      this.setFindHits(options.findHits ?? [], options.findActive ?? -1);
    if (options.revealRange && old.revealRange !== options.revealRange)
      this.selectRange(options.revealRange);
  }

  /** Shown offsets for body offsets (the body being the text last taken in or reported). */
  private shownOffsets(offsets: readonly number[]): number[] {
    const length = this.view.state.doc.length;
    return textOffsetsToShown(this.known, offsets, this.form).map((o) => Math.min(o, length));
  }

  /** Marks the lines of find hits (offsets into the body), `active` being the current one. */
  setFindHits(hits: readonly TextRange[], active: number): void {
    const doc = this.view.state.doc;
    const shown = this.shownOffsets(hits.flatMap((h) => [h.start, h.end]));
    const lines = hits.map((_, i) => {
      const start = shown[2 * i];
      const end = Math.max(start, shown[2 * i + 1]);
      return {
        fromLine: doc.lineAt(start).number,
        toLine: doc.lineAt(end > start ? end - 1 : start).number,
      };
    });
    this.view.dispatch({ effects: setFindLinesEffect.of(findLineRanges(lines, active)) });
  }

  /** Selects a range of the body and scrolls it to the vertical centre. */
  selectRange(range: TextRange): void {
    const [start, end] = this.shownOffsets([range.start, range.end]);
    this.view.dispatch({
      selection: EditorSelection.single(start, Math.max(start, end)),
      effects: EditorView.scrollIntoView(start, { y: 'center' }),
    });
  }

  // ---- handle ----

  getText(): string {
    this.flush();
    return fromDisplayForm(this.view.state.doc.toString(), this.form);
  }

  /**
   * Replaces the whole content with a new body, without reporting a change:
   * a fresh state, so undo never crosses from one text into the other.
   */
  setText(text: string): void {
    if (this.reportTimer !== null) clearTimeout(this.reportTimer);
    this.reportTimer = null;
    const { shown, form } = toDisplayForm(text);
    this.form = form;
    this.known = text;
    const scrollTop = this.view.scrollDOM.scrollTop;
    this.view.setState(this.createState(shown));
    this.view.scrollDOM.scrollTop = Math.min(scrollTop, this.view.scrollDOM.scrollHeight);
    this.applyFindOptions();
    this.reportCaret();
  }

  focus(): void {
    this.view.focus();
  }

  caret(): SourceCaret {
    const head = this.view.state.selection.main.head;
    const line = this.view.state.doc.lineAt(head);
    return { line: line.number, column: codePoints(line.text.slice(0, head - line.from)) + 1 };
  }

  /** Moves the caret (column clamped to the line's end) and scrolls it to the vertical centre. */
  setCaret(line: number, column: number, options: { focus?: boolean } = {}): void {
    const doc = this.view.state.doc;
    const target = doc.line(Math.max(1, Math.min(doc.lines, Math.floor(line) || 1)));
    const pos = target.from + offsetOfColumn(target.text, Math.max(1, column));
    this.view.dispatch({
      selection: EditorSelection.cursor(pos),
      effects: EditorView.scrollIntoView(pos, { y: 'center' }),
    });
    if (options.focus) this.view.focus();
  }

  /** Distance from the scroller's content top to the first line's top. */
  private documentOffset(): number {
    const scroller = this.view.scrollDOM;
    return this.view.documentTop - scroller.getBoundingClientRect().top + scroller.scrollTop;
  }

  /** The (fractional) 1-based line at the top of the view. */
  topLine(): number {
    const height = this.view.scrollDOM.scrollTop - this.documentOffset();
    const block = this.view.lineBlockAtHeight(Math.max(0, height));
    const number = this.view.state.doc.lineAt(block.from).number;
    const into = block.height > 0 ? (height - block.top) / block.height : 0;
    return number + Math.max(0, Math.min(0.999, into));
  }

  /** The scroll top that puts a (fractional) 1-based line at the top of the view. */
  scrollTopForLine(line: number): number {
    const doc = this.view.state.doc;
    const whole = Math.max(1, Math.min(doc.lines, Math.floor(line)));
    const block = this.view.lineBlockAt(doc.line(whole).from);
    const into = Math.max(0, Math.min(1, line - whole));
    return Math.max(0, this.documentOffset() + block.top + into * block.height);
  }

  scrollToLine(line: number): void {
    this.view.scrollDOM.scrollTop = this.scrollTopForLine(line);
  }

  /** Marks lines `from`…`to` (1-based) as the mirror of the rich selection; from > to clears. */
  setMirrorLines(from: number, to: number): void {
    const next = from > to ? null : { from, to };
    // Asked again on every key typed in the rich pane: the same lines cost no update of the view.
    const now = this.view.state.field(lineMarksField).mirror;
    if (now === next || (now && next && now.from === next.from && now.to === next.to)) return;
    this.view.dispatch({ effects: setMirrorLinesEffect.of(next) });
  }

  /**
   * The position to carry into the rich editor: the caret when its line is
   * on screen, else the first line on screen at column 1.
   */
  switchPosition(): SourceCaret {
    const caret = this.caret();
    const first = Math.floor(this.topLine());
    const bottom = this.view.scrollDOM.scrollTop + this.view.scrollDOM.clientHeight;
    const lastBlock = this.view.lineBlockAtHeight(Math.max(0, bottom - this.documentOffset()));
    const last = Math.max(first, this.view.state.doc.lineAt(lastBlock.from).number);
    return caret.line >= first && caret.line <= last ? caret : { line: first, column: 1 };
  }

  scrollElement(): HTMLElement {
    return this.view.scrollDOM;
  }

  /** The selection as offsets into the body text (not the display form). */
  selectionRange(): { start: number; end: number } {
    const { from, to } = this.view.state.selection.main;
    const shown = this.view.state.doc;
    const prefix = (pos: number) => shown.sliceString(0, pos);
    return {
      start: shownOffsetToText(prefix(from), from, this.form),
      end: shownOffsetToText(prefix(to), to, this.form),
    };
  }

  /** The selected lines: from the start's line to the line of the last selected character. */
  selectionLines(): { startLine: number; endLine: number } {
    const { from, to, empty } = this.view.state.selection.main;
    const doc = this.view.state.doc;
    const startLine = doc.lineAt(from).number;
    const endLine = empty ? startLine : doc.lineAt(Math.max(from, to - 1)).number;
    return { startLine, endLine };
  }

  selectAll(): void {
    this.view.dispatch({ selection: EditorSelection.single(0, this.view.state.doc.length) });
  }

  /** Replaces the selection with a text as a paste would, caret after it. */
  insertText(text: string): void {
    let insert = this.form.lineBreaks === 'raw' ? text : text.replace(/\r\n?/g, '\n');
    if (this.form.placeholder) insert = insert.split(ESCAPED_SPACE).join(this.form.placeholder);
    this.view.dispatch(this.view.state.replaceSelection(insert), {
      userEvent: 'input.paste',
      scrollIntoView: true,
    });
  }

  undo(): boolean {
    return undo(this.view);
  }

  redo(): boolean {
    return redo(this.view);
  }

  destroy(): void {
    this.flush();
    this.destroyed = true;
    this.stopLocale();
    this.view.scrollDOM.removeEventListener('scroll', this.onScrollEvent);
    this.view.destroy();
  }
}
