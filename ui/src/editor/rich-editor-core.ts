import { closeHistory, history, redo, undo } from 'prosemirror-history';
import {
  DOMParser as ModelDOMParser,
  type Attrs,
  type Node as PMNode,
  type NodeType,
} from 'prosemirror-model';
import {
  AllSelection,
  EditorState,
  Plugin,
  Selection,
  TextSelection,
  type Transaction,
} from 'prosemirror-state';
import { EditorView } from 'prosemirror-view';
import {
  detectMarkdownStyle,
  htmlBlockPreview,
  markdownToDocument,
  renderMarkdown,
} from '../markdown/index';
import { rewriteModelSources } from './model-sources';
import { blockElements, caretAnchorFromDom, type CaretAnchor } from './caret-anchor';
import {
  blockWindowing,
  pinBlock,
  windowedNodeViews,
  WINDOWING_MIN_BLOCKS,
} from './block-windowing';
import { scrollRectIntoView, scrollRectToTop, visibleBlockRange } from './block-geometry';
import { linkCommand } from './commands/link-command';
import { formatCommand } from './commands/format';
import { CompositionTracker, isUserInput } from './composition';
import { baseKeys, editorKeymap } from './editor-keymap';
import { hasNonAscii, scheduleCaretCorrection } from './ime-caret';
import { ImeQuotes } from './ime-quotes';
import { imageImport, importImageFiles } from './image-import';
import { applyTypedMarkRule, isDelimiterCharacter } from './input-rules/typed-mark-rules';
import { linkInteraction } from './link-interaction';
import { builtinMessage } from './messages';
import { mirrorBlocks, mirrorBlocksKey, type BlockRange } from './mirror-blocks';
import { NodeViewRegistry } from './node-view-registry';
import { revealPosition } from './reveal-position';
import type { EditorMode, RichEditorProps } from './rich-editor-props';
import { nodes, schema } from './schema-types';
import { anchorSlug } from './anchor-slug';
import { selectedTopLevelBlocks, topLevelBlockStart } from './top-level-blocks';
import { UndoGrouping } from './undo-grouping';
import { userShortcuts } from './user-shortcuts';

export const HISTORY_DEPTH = 400;

/** Pasted HTML arrives as text only: paragraphs split at block elements, no marks or images. */
const clipboardParser = new ModelDOMParser(schema, []);

/**
 * The rich editor: a ProseMirror view over a `markdownSchema` document with
 * the editor's transaction pipeline, commands and reports. Props are read
 * through `props()`, so callbacks can change without re-creating it.
 */
export class RichEditorCore {
  readonly host: HTMLElement;
  private view: EditorView | null = null;
  private props: RichEditorProps;
  private readonly composition = new CompositionTracker();
  private readonly grouping = new UndoGrouping();
  private readonly registry: NodeViewRegistry;
  private caretFrame = 0;
  private destroyed = false;
  private readonly cleanups: (() => void)[] = [];
  private readonly quotes = new ImeQuotes(() => !this.destroyed);

  constructor(host: HTMLElement, props: RichEditorProps) {
    this.host = host;
    this.props = props;
    this.registry = new NodeViewRegistry(props.nodeViews ?? {}, { props: () => this.props });
    host.classList.add('editor-host');
    host.classList.toggle('is-browse', this.mode() === 'browse');

    let doc: PMNode;
    let failed = false;
    const started = performance.now();
    try {
      doc = markdownToDocument(props.initialText);
    } catch {
      doc = schema.topNodeType.createAndFill()!;
      failed = true;
    }
    const parsed = performance.now();
    const windowed = doc.childCount >= WINDOWING_MIN_BLOCKS;
    const plugins = this.plugins();
    if (windowed) plugins.splice(1, 0, blockWindowing());
    this.view = new EditorView(host, {
      state: EditorState.create({ doc, plugins }),
      dispatchTransaction: (tr) => this.dispatch(tr),
      nodeViews: windowed ? windowedNodeViews(this.registry.table()) : this.registry.table(),
      attributes: { class: 'md-editor' },
      editable: () => this.mode() === 'edit',
      clipboardParser,
      handleTextInput: (view, _from, _to, text, deflt) => this.handleTextInput(view, text, deflt),
    });
    // Opening large documents is watched in the profiler and the benchmark.
    performance.measure('editor:document', { start: started, end: parsed });
    performance.measure('editor:view', { start: parsed, end: performance.now() });
    this.listen();
    if (failed) this.props.onParseFailure?.();
    if (props.autoFocus ?? true) this.view.focus();
  }

  // ---- setup ----

  private mode(): EditorMode {
    return this.props.mode ?? 'edit';
  }

  private message(key: string): string {
    return (this.props.messages ?? builtinMessage)(key);
  }

  private plugins(): Plugin[] {
    const isComposing = () => this.composition.composing;
    const plugins: Plugin[] = [
      history({ depth: HISTORY_DEPTH, newGroupDelay: Infinity }),
      this.inputMethodPlugin(),
      linkInteraction((href) => this.props.onOpenLink?.(href)),
      mirrorBlocks(),
    ];
    if (this.props.saveImage) {
      plugins.push(
        imageImport({
          saveImage: (file) => this.props.saveImage?.(file) ?? Promise.resolve(null),
          readClipboardImage: () => this.props.readClipboardImage?.() ?? Promise.resolve(null),
          isAlive: () => !this.destroyed,
        }),
      );
    }
    plugins.push(
      userShortcuts({
        shortcuts: () => this.props.shortcuts?.(),
        claimedShortcuts: () => this.props.claimedShortcuts?.() ?? [],
        isComposing,
        run: (id) => (id === 'link' ? this.toggleLink() : this.format(id)),
      }),
      editorKeymap(isComposing),
      baseKeys(isComposing),
    );
    return plugins;
  }

  private inputMethodPlugin(): Plugin {
    return new Plugin({
      props: {
        handleKeyDown: (view, event) =>
          this.quotes.keydown(view, event, this.composition.composing),
        handleDOMEvents: {
          beforeinput: (view, event) => this.onBeforeInput(view, event as InputEvent),
          compositionstart: (view) => {
            this.quotes.cancelPending();
            this.composition.start();
            this.composition.caretAtStart = view.state.selection.from;
            this.composition.sizeAtStart = view.state.doc.content.size;
            return false;
          },
          compositionend: (view, event) => {
            const last = this.composition.end();
            if (last) {
              // ProseMirror reads the final DOM change after this event; flush after it.
              setTimeout(() => this.flushDeferred(), 0);
              scheduleCaretCorrection(
                view,
                this.composition.caretAtStart,
                this.composition.sizeAtStart,
                (event as CompositionEvent).data ?? '',
                () => !this.destroyed,
              );
            }
            return false;
          },
        },
      },
    });
  }

  private listen(): void {
    const doc = this.host.ownerDocument;
    const schedule = () => this.scheduleCaretReport();
    for (const type of ['selectionchange', 'keyup', 'mouseup']) {
      doc.addEventListener(type, schedule);
      this.cleanups.push(() => doc.removeEventListener(type, schedule));
    }
    const mousedown = (event: MouseEvent) => this.onHostMouseDown(event);
    this.host.addEventListener('mousedown', mousedown);
    this.cleanups.push(() => this.host.removeEventListener('mousedown', mousedown));
  }

  private onHostMouseDown(event: MouseEvent): void {
    if (event.button !== 0 || this.mode() !== 'edit' || !this.view) return;
    const blocks = blockElements(this.view.dom).filter((el) => {
      const r = el.getBoundingClientRect();
      return r.width > 0 || r.height > 0;
    });
    const last = blocks[blocks.length - 1];
    if (!last || event.clientY <= last.getBoundingClientRect().bottom) return;
    if (this.appendParagraphAtEnd()) event.preventDefault();
  }

  private scheduleCaretReport(): void {
    if (this.caretFrame || this.destroyed) return;
    this.caretFrame = requestAnimationFrame(() => {
      this.caretFrame = 0;
      if (!this.destroyed) this.props.onCaretChange?.(this.getCaretAnchor());
    });
  }

  // ---- transaction pipeline ----

  /**
   * Plain typed characters are inserted by the editor itself instead of by
   * the browser: the browser's own insertion into a large editable costs
   * time proportional to the whole document on every key.
   */
  private onBeforeInput(view: EditorView, event: InputEvent): boolean {
    if (event.inputType !== 'insertText' || event.isComposing || this.composition.composing)
      return false;
    const text = event.data;
    if (!text || !view.editable || !this.domSelectionMatchesState(view)) return false;
    const { from, to } = view.state.selection;
    const handled = this.handleTextInput(view, text, () =>
      view.state.tr.insertText(text, from, to),
    );
    if (handled) event.preventDefault();
    return handled;
  }

  /**
   * True when the browser's selection is the one the editor state holds. A
   * selection the framework has not read yet (a click just before the key)
   * leaves the insertion to the browser, which the framework then reads.
   */
  private domSelectionMatchesState(view: EditorView): boolean {
    const sel = view.dom.ownerDocument.getSelection();
    if (!sel || !sel.anchorNode || !sel.focusNode) return false;
    try {
      const anchor = view.posAtDOM(sel.anchorNode, sel.anchorOffset);
      const head = view.posAtDOM(sel.focusNode, sel.focusOffset);
      const { from, to } = view.state.selection;
      return Math.min(anchor, head) === from && Math.max(anchor, head) === to;
    } catch {
      return false;
    }
  }

  private handleTextInput(view: EditorView, text: string, deflt: () => Transaction): boolean {
    if (this.composition.composing) return false;
    const tr = deflt().setMeta('inputType', 'insertText');
    // Marks switched on at the caret (Ctrl+B before typing) stay on for the
    // rest of the run typed there: the marks are not inclusive, so without
    // this only the first character would get them.
    const stored = view.state.storedMarks;
    if (stored) tr.setStoredMarks(stored);
    if (isDelimiterCharacter(text)) applyTypedMarkRule(view.state, tr);
    const at = view.state.selection.from;
    const size = view.state.doc.content.size;
    view.dispatch(tr);
    if (hasNonAscii(text)) scheduleCaretCorrection(view, at, size, text, () => !this.destroyed);
    return true;
  }

  private dispatch(tr: Transaction): void {
    const view = this.view;
    if (this.destroyed || !view) return;
    if (this.composition.composing && tr.docChanged && !isUserInput(tr)) {
      this.composition.defer(tr);
      return;
    }
    if (tr.docChanged && this.grouping.startsGroup(tr)) closeHistory(tr);
    let state = view.state.apply(tr);
    if (tr.docChanged) {
      this.grouping.observe(tr);
      const typed = tr.getMeta('uiEvent') !== undefined || tr.getMeta('inputType') !== undefined;
      if (typed && !this.composition.composing) {
        const rule = applyTypedMarkRule(state);
        if (rule) {
          closeHistory(rule);
          state = state.apply(rule);
          this.grouping.observe(rule);
        }
      }
    }
    view.updateState(state);
    if (tr.docChanged) this.props.onChange?.();
  }

  private flushDeferred(): void {
    const view = this.view;
    if (!view || this.destroyed || this.composition.composing) return;
    const { transactions, replacement } = this.composition.takeDeferred();
    for (const deferred of transactions) {
      let doc = view.state.doc;
      for (const step of deferred.steps) {
        const result = step.apply(doc);
        if (result.doc) doc = result.doc;
      }
      if (doc.eq(view.state.doc)) continue;
      const head = view.state.selection.head;
      const tr = view.state.tr.replaceWith(0, view.state.doc.content.size, doc.content);
      tr.setSelection(Selection.near(tr.doc.resolve(Math.min(head, tr.doc.content.size))));
      this.dispatch(tr);
    }
    replacement?.();
  }

  // ---- handle ----

  getMarkdownText(styleSource: string): string {
    if (!this.view) return '';
    return renderMarkdown(this.view.state.doc, detectMarkdownStyle(styleSource));
  }

  setText(body: string): boolean {
    if (!this.view) return false;
    let doc: PMNode;
    try {
      doc = markdownToDocument(body);
    } catch {
      return false;
    }
    const replace = () => {
      const view = this.view;
      if (!view || this.destroyed) return;
      const tr = view.state.tr.replaceWith(0, view.state.doc.content.size, doc.content);
      tr.setSelection(Selection.atStart(tr.doc));
      tr.setMeta('addToHistory', false);
      this.dispatch(tr);
    };
    if (this.composition.composing) this.composition.deferReplacement(replace);
    else replace();
    return true;
  }

  focus(): void {
    this.view?.focus();
  }

  getDocument(): PMNode | null {
    return this.view?.state.doc ?? null;
  }

  getCaretAnchor(): CaretAnchor | null {
    const view = this.view;
    if (!view) return null;
    // The framework finds a block's index without scanning every sibling.
    return caretAnchorFromDom(view.dom, (block) => {
      try {
        return view.state.doc.resolve(view.posAtDOM(block, 0)).index(0);
      } catch {
        return blockElements(view.dom).indexOf(block);
      }
    });
  }

  revealBlock(index: number): boolean {
    const view = this.view;
    if (!view || index < 0 || index >= view.state.doc.childCount) return false;
    const start = topLevelBlockStart(view.state.doc, index);
    const sel = Selection.near(
      view.state.doc.resolve(start + (view.state.doc.child(index).isLeaf ? 0 : 1)),
    );
    view.dispatch(view.state.tr.setSelection(sel));
    view.focus();
    const rect = this.caretRect(sel.head);
    if (rect) scrollRectToTop(view.dom, rect);
    return true;
  }

  revealBlockLine(
    index: number,
    lineInBlock: number,
    columnInBlock: number,
    lineText: string,
    options: { focus?: boolean } = {},
  ): boolean {
    const view = this.view;
    if (!view) return false;
    const pos = revealPosition(view.state.doc, index, lineInBlock, columnInBlock, lineText);
    if (pos === null) return false;
    const sel = Selection.near(view.state.doc.resolve(pos));
    view.dispatch(view.state.tr.setSelection(sel));
    if (options.focus !== false) view.focus();
    const rect = this.caretRect(sel.head);
    if (rect) scrollRectIntoView(view.dom, rect);
    return true;
  }

  private caretRect(pos: number): { top: number; bottom: number } | null {
    try {
      const c = this.view!.coordsAtPos(pos);
      return { top: c.top, bottom: c.bottom };
    } catch {
      return null;
    }
  }

  appendParagraphAtEnd(): boolean {
    const view = this.view;
    if (!view || this.mode() !== 'edit') return false;
    const doc = view.state.doc;
    const last = doc.lastChild;
    if (last && last.type === nodes.paragraph) {
      if (last.content.size > 0) return false;
      view.dispatch(view.state.tr.setSelection(TextSelection.create(doc, doc.content.size - 1)));
      view.focus();
      return true;
    }
    const tr = view.state.tr.insert(doc.content.size, nodes.paragraph.create());
    tr.setSelection(TextSelection.create(tr.doc, tr.doc.content.size - 1));
    view.dispatch(tr.scrollIntoView());
    view.focus();
    return true;
  }

  insertImageFiles(files: File[], point: { x: number; y: number }): boolean {
    const view = this.view;
    const saveImage = this.props.saveImage;
    if (!view || this.mode() !== 'edit' || !saveImage) return false;
    const found = view.posAtCoords({ left: point.x, top: point.y });
    const pos = found ? found.pos : view.state.selection.from;
    void importImageFiles(
      view,
      files,
      { from: pos, to: pos },
      {
        saveImage,
        isAlive: () => !this.destroyed,
      },
    );
    return true;
  }

  visibleBlocks(): { first: number; last: number } | null {
    return this.view ? visibleBlockRange(this.view.dom) : null;
  }

  selectionBlocks(): { from: number; to: number } | null {
    return this.view ? selectedTopLevelBlocks(this.view.state) : null;
  }

  setMirrorBlocks(range: BlockRange | null): void {
    const view = this.view;
    if (!view) return;
    view.dispatch(view.state.tr.setMeta(mirrorBlocksKey, { range }).setMeta('addToHistory', false));
  }

  blockElement(index: number): HTMLElement | null {
    if (!this.view) return null;
    return blockElements(this.view.dom)[index] ?? null;
  }

  format(id: string, params?: { rows?: number; columns?: number }): boolean {
    const view = this.view;
    if (!view || !view.editable) return false;
    if (id === 'link') return this.toggleLink();
    const command = formatCommand(id, params);
    if (!command) return false;
    const applied = command(view.state, (tr) => view.dispatch(tr), view);
    if (applied) view.focus();
    return applied;
  }

  toggleLink(): boolean {
    const view = this.view;
    if (!view || !view.editable) return false;
    const ask = this.props.prompt ?? ((title, initial) => window.prompt(title, initial));
    return linkCommand(ask, this.message('preview.linkPrompt'))(
      view.state,
      (tr) => view.dispatch(tr),
      view,
    );
  }

  undo(): boolean {
    const view = this.view;
    if (!view) return false;
    return undo(view.state, (tr) => view.dispatch(tr.scrollIntoView()));
  }

  redo(): boolean {
    const view = this.view;
    if (!view) return false;
    return redo(view.state, (tr) => view.dispatch(tr.scrollIntoView()));
  }

  paste(text: string): boolean {
    const view = this.view;
    if (!view || this.mode() !== 'edit' || text === '') return false;
    view.focus();
    let event: ClipboardEvent | null = null;
    try {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
    } catch {
      event = null;
    }
    if (event && event.clipboardData?.getData('text/plain') === text) view.dom.dispatchEvent(event);
    else view.pasteText(text);
    return true;
  }

  selectAll(): void {
    const view = this.view;
    if (!view) return;
    view.focus();
    view.dispatch(view.state.tr.setSelection(new AllSelection(view.state.doc)));
  }

  refreshPreviews(): void {
    this.registry.forEach((v) => v.refresh?.());
  }

  setCodeCommentKey(accel: string): void {
    this.props = { ...this.props, codeCommentKey: accel };
    this.registry.forEach((v) => v.setCodeCommentKey?.(accel));
  }

  flushPendingInput(): void {
    this.registry.forEach((v) => v.flushPendingInput?.());
  }

  applyImageSources(map: ReadonlyMap<string, string> | Record<string, string>): number {
    const lookup = sourceLookup(map);
    return this.rewriteNodes(nodes.image, (attrs) => {
      const next = lookup(String(attrs.src));
      return next !== undefined && next !== attrs.src ? { ...attrs, src: next } : null;
    });
  }

  applyModelSources(map: ReadonlyMap<string, string> | Record<string, string>): number {
    const lookup = sourceLookup(map);
    return this.rewriteNodes(nodes.rawBlock, (attrs) => {
      const value = String(attrs.value);
      if (!/<model-viewer/i.test(value)) return null;
      const next = rewriteModelSources(value, lookup);
      return next === value ? null : { ...attrs, value: next, preview: htmlBlockPreview(next) };
    });
  }

  /** Replaces the attributes of every node of `type` that `rewrite` changes, in one transaction. */
  private rewriteNodes(type: NodeType, rewrite: (attrs: Attrs) => Attrs | null): number {
    const view = this.view;
    if (!view) return 0;
    const tr = view.state.tr;
    let count = 0;
    view.state.doc.descendants((node, pos) => {
      if (node.type !== type) return true;
      const next = rewrite(node.attrs);
      if (next) {
        tr.setNodeMarkup(pos, null, next);
        count++;
      }
      return false;
    });
    if (count > 0) view.dispatch(tr);
    return count;
  }

  /** PNG snapshots of the shown 3D models, one per distinct model source. */
  captureModelSnapshots(): Record<string, string> {
    const out: Record<string, string> = {};
    if (!this.view) return out;
    const viewers = this.view.dom.querySelectorAll<HTMLElement>('model-viewer[data-model-src]');
    for (const el of Array.from(viewers)) {
      const src = el.getAttribute('data-model-src')!;
      const capture = (el as HTMLElement & { toDataURL?: (type: string) => string }).toDataURL;
      if (src in out || typeof capture !== 'function') continue;
      try {
        const url = capture.call(el, 'image/png');
        if (url.startsWith('data:image/png;base64,')) out[src] = url;
      } catch {
        // A viewer that has not rendered yet has nothing to show.
      }
    }
    return out;
  }

  revealAnchor(href: string): boolean {
    const view = this.view;
    if (!view) return false;
    let target = href.replace(/^#/, '');
    try {
      target = decodeURIComponent(target);
    } catch {
      // keep the text as written
    }
    const slug = anchorSlug(target);
    // Searched in the document, not the DOM: far-away blocks of a large
    // document are not rendered.
    let found: number | null = null;
    view.state.doc.descendants((node, pos) => {
      if (found !== null) return false;
      if (node.type === nodes.heading) {
        if (anchorSlug(node.textContent) === slug) found = pos;
        return false;
      }
      return true;
    });
    if (found === null) return false;
    const pos: number = found;
    pinBlock(view, view.state.doc.resolve(pos).index(0));
    const dom = view.nodeDOM(pos);
    if (dom instanceof HTMLElement) dom.scrollIntoView({ block: 'start' });
    return true;
  }

  /** Text of the selection with blocks joined by line feeds. */
  selectedText(): string {
    const view = this.view;
    if (!view) return '';
    const { from, to } = view.state.selection;
    return view.state.doc.textBetween(from, to, '\n', (leaf) =>
      leaf.type === nodes.hardBreak ? '\n' : '',
    );
  }

  // ---- props and lifecycle ----

  /** Takes new props; only `mode` and `codeCommentKey` act at once, callbacks are read on use. */
  setProps(props: RichEditorProps): void {
    const before = this.props;
    this.props = props;
    if ((before.mode ?? 'edit') !== (props.mode ?? 'edit')) this.setMode(props.mode ?? 'edit');
    if (props.codeCommentKey !== undefined && props.codeCommentKey !== before.codeCommentKey) {
      this.registry.forEach((v) => v.setCodeCommentKey?.(props.codeCommentKey!));
    }
  }

  setMode(mode: EditorMode): void {
    this.props = { ...this.props, mode };
    this.host.classList.toggle('is-browse', mode === 'browse');
    this.view?.setProps({ editable: () => this.mode() === 'edit' });
  }

  /** The underlying view, for node views and tests. */
  editorView(): EditorView | null {
    return this.view;
  }

  isComposing(): boolean {
    return this.composition.composing;
  }

  destroy(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    for (const cleanup of this.cleanups.splice(0)) cleanup();
    this.quotes.destroy();
    if (this.caretFrame) cancelAnimationFrame(this.caretFrame);
    this.caretFrame = 0;
    this.view?.destroy();
    this.view = null;
    this.host.classList.remove('editor-host', 'is-browse');
  }
}

/** Reads a replacement source from a map or a plain record (own members only). */
function sourceLookup(
  map: ReadonlyMap<string, string> | Record<string, string>,
): (src: string) => string | undefined {
  if (map instanceof Map) return (src) => map.get(src);
  const record = map as Record<string, string>;
  return (src) => (Object.prototype.hasOwnProperty.call(record, src) ? record[src] : undefined);
}
