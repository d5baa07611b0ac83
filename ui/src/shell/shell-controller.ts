// The document manager: the active document and its tabs, opening, saving, conflicts, outside changes,
// unsaved-work questions and the editing modes. It runs without a page; the React shell renders its
// state and attaches the editors through the ports below.
import type { RichEditorProps } from '../editor';
import type { HostAdapter } from '../host-adapter/host-adapter';
import { isHostError } from '../host-adapter/host-error';
import { translate } from '../settings/translate';
import type { FileChangedEvent, FileContent, RecentItem, Unsubscribe } from '../host-adapter/types';
import { holdSubscription } from '../host-adapter/subscription';
import {
  caretToSourcePosition,
  detectMarkdownStyle,
  NormalizedLineIndex,
  sourcePositionToBlock,
  type CaretAnchor,
} from '../markdown';
import { createCaretFactsScheduler } from './caret-facts';
import {
  closeManyQuestion,
  reloadQuestion,
  tooLargeQuestion,
  unsavedQuestion,
  type Question,
  type QuestionSpec,
} from './questions';
import { bannerOf, type Banner, type MessageRef } from './status';
import {
  conflictFromEvent,
  isAskedAsQuestion,
  type ConflictAction,
  type ConflictRecord,
} from './conflict';
import {
  baselineAfterSave,
  currentBody,
  frontMatterLines,
  isReplaceable,
  lineCount,
  loadDocument,
  markDirty,
  prepareToLoad,
  serializeRich,
  textToWrite,
  untitledDocument,
  type ActiveDocument,
  type RichTextSource,
} from './document';
import { afterPreparing, afterReading, afterWarming, type WarmUp } from './open-pacing';
import { resolveLink, type LinkTarget } from './links';
import {
  INITIAL_WORKSPACE,
  isInsideRoot,
  SETTLE_FRAMES,
  type SidebarRequest,
  type WorkspaceState,
} from './workspace';
import {
  fileName,
  isDroppableDocument,
  isDroppableImage,
  isMarkdownPath,
  isPlainTextPath,
  isTextOpenable,
  MEBIBYTE,
  parentFolder,
  samePath,
  formatSize,
  displayPath,
} from './paths';
import { DEFAULT_SHORTCUTS, FORMAT_COMMANDS } from './commands';
import {
  closeSet,
  cycleTab,
  moveTab,
  pushClosed,
  successorAfterClose,
  successorAfterCloseSet,
  TabIds,
  tabFromDocument,
  type CloseSetKind,
  type TabRecord,
} from './tabs';

export type Mode = 'source' | 'mixed' | 'edit' | 'browse';
export type Pane = 'wysiwyg' | 'source';

export interface CaretPosition {
  line: number;
  column: number;
}

/** Everything the page shows, as one value that changes identity on every change. */
export interface ShellState extends WorkspaceState {
  ready: boolean;
  environment: 'desktop' | 'browser';
  tabs: TabRecord[];
  activeId: string | null;
  document: ActiveDocument | null;
  /** The editors are created anew whenever this changes. */
  generation: number;
  mode: Mode;
  parseFailed: boolean;
  /** The source editor's exact text while it is shown; null otherwise. */
  sourceText: string | null;
  /** What the rich editor was created from in this generation. */
  richInitial: string;
  conflict: ConflictRecord | null;
  banner: Banner | null;
  status: MessageRef[] | null;
  toast: { key: string; serial: number } | null;
  question: Question | null;
  recent: RecentItem[];
  caret: CaretPosition | null;
  totalLines: number;
  reference: string | null;
  closedHistory: string[];
  focusedPane: Pane;
}

/** The rich editor as the shell uses it. */
export interface RichPort extends RichTextSource {
  setText(body: string): boolean;
  focus(): void;
  undo(): boolean;
  redo(): boolean;
  format(id: string, params?: { rows?: number; columns?: number }): boolean;
  toggleLink(): boolean;
  getCaretAnchor(): CaretAnchor | null;
  revealBlock(index: number): boolean;
  /** Reveals a block by its index among the blocks of the whole document (the outline's). */
  revealWholeDocumentBlock?(index: number): boolean;
  /** Puts the caret on a line and column inside a block; editors without it reveal the block. */
  revealBlockLine?(
    index: number,
    lineInBlock: number,
    columnInBlock: number,
    lineText: string,
    options?: { focus?: boolean },
  ): boolean;
  revealAnchor(href: string): boolean;
  insertImageFiles(files: File[], point: { x: number; y: number }): boolean;
}

/** The source editor as the shell uses it. */
export interface SourcePort {
  /** Reports a change still waiting for a pause in typing. */
  flush?(): void;
  getText(): string;
  setText(text: string): void;
  focus(): void;
  undo(): boolean;
  redo(): boolean;
  setCaret(line: number, column: number): void;
  scrollToLine(line: number): void;
}

export interface ShellSettings {
  markdownLimitMB: number;
  textLimitMB: number;
}

export interface ShellOptions {
  host: HostAdapter;
  settings?: Partial<ShellSettings>;
  /** Timers, replaceable by tests. */
  setTimer?: (callback: () => void, ms: number) => unknown;
  clearTimer?: (handle: unknown) => void;
  /** Runs a callback before the next paint; timers stand in where there is no page. */
  requestFrame?: (callback: () => void) => void;
  /** Writes the browser clipboard (tab menu "copy path"). */
  writeClipboard?: (text: string) => Promise<void>;
  /** The native menu's other check marks (language and theme), sent with the mode's. */
  menuChecks?: () => readonly string[];
  /** What every rich editor is given from the preferences: shortcuts and the previews service. */
  richOptions?: RichOptions;
  /** Makes a sample editor and gives back the step that lays it out unseen, so that the first one
   *  shown does not pay the engine's first layout of the editor's blocks (the view passes it; run
   *  once, while idle or before the first long text). */
  warmEditor?: WarmUp;
}

export type RichOptions = Pick<
  RichEditorProps,
  'shortcuts' | 'claimedShortcuts' | 'codeCommentKey' | 'previews'
>;

export const TOAST_MS = 1600;
export const FLUSH_MS = 320;
export const SYNC_MS = 260;

const DEFAULT_SETTINGS: ShellSettings = { markdownLimitMB: 20, textLimitMB: 100 };

const hasSource = (mode: Mode) => mode === 'source' || mode === 'mixed';

/** File names for a message: at most three, then how many more. */
export function nameList(paths: readonly string[]): string {
  const joiner = translate('drop.nameJoiner');
  const names = paths.map(fileName);
  if (names.length <= 3) return names.join(joiner);
  return `${names.slice(0, 3).join(joiner)}${joiner}…(+${names.length - 3})`;
}

/** The document manager of one window. */
export class ShellController {
  private state: ShellState;
  private readonly listeners = new Set<() => void>();
  private readonly host: HostAdapter;
  private settings: ShellSettings;
  private readonly menuChecks: () => readonly string[];
  readonly richOptions: RichOptions;
  private warmEditor: WarmUp | null;
  private readonly ids = new TabIds();
  private readonly setTimer: (callback: () => void, ms: number) => unknown;
  private readonly clearTimer: (handle: unknown) => void;
  private readonly writeClipboard: (text: string) => Promise<void>;
  private readonly requestFrame: (callback: () => void) => void;
  private rich: RichPort | null = null;
  private source: SourcePort | null = null;
  private richScroll: { get(): number; set(value: number): void } | null = null;
  /** Disk times: the one last read or written, and the one the user chose to keep. */
  private lastKnown: number | null = null;
  private acknowledged: number | null = null;
  private watchedPath: string | null = null;
  /** An editor changed the text since it was loaded into the editors. */
  private edited = false;
  private sourcePending = false;
  private lastInput: Pane = 'wysiwyg';
  private lastRichMode: Mode | null = null;
  private applying = false;
  private flushTimer: unknown = null;
  private syncTimer: unknown = null;
  private toastTimer: unknown = null;
  private toastSerial = 0;
  private questionSerial = 0;
  private answer: ((id: string) => void) | null = null;
  private unsavedPending: Promise<boolean> | null = null;
  private reloading = false;
  private closeConfirmed = false;
  private closing = false;
  private pendingSourceCaret: CaretPosition | null = null;
  private stops: Unsubscribe[] = [];

  constructor(options: ShellOptions) {
    this.host = options.host;
    this.settings = { ...DEFAULT_SETTINGS, ...options.settings };
    this.menuChecks = options.menuChecks ?? (() => ['langAuto', 'themeSystem']);
    this.richOptions = options.richOptions ?? {};
    this.warmEditor = options.warmEditor ?? null;
    this.setTimer = options.setTimer ?? ((cb, ms) => setTimeout(cb, ms));
    this.clearTimer = options.clearTimer ?? ((handle) => clearTimeout(handle as number));
    this.requestFrame =
      options.requestFrame ??
      (typeof requestAnimationFrame === 'function'
        ? (callback) => void requestAnimationFrame(callback)
        : (callback) => void setTimeout(callback, 16));
    this.writeClipboard = options.writeClipboard ?? ((text) => navigator.clipboard.writeText(text));
    this.state = {
      ready: false,
      environment: this.host.environment,
      tabs: [],
      activeId: null,
      document: null,
      generation: 0,
      mode: 'edit',
      parseFailed: false,
      sourceText: null,
      richInitial: '',
      conflict: null,
      banner: null,
      status: null,
      toast: null,
      question: null,
      recent: [],
      caret: null,
      totalLines: 1,
      reference: null,
      closedHistory: [],
      focusedPane: 'wysiwyg',
      ...INITIAL_WORKSPACE,
    };
  }

  // ---- state ----

  getState = (): ShellState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(patch: Partial<ShellState>): void {
    this.state = { ...this.state, ...patch };
    if (this.state.reference !== null) {
      const reference = this.state.tabs.find((tab) => tab.id === this.state.reference);
      if (!reference || reference.id === this.state.activeId || isPlainTextPath(reference.path))
        this.state = { ...this.state, reference: null };
    }
    if (this.state.mode !== this.checkedMode) this.checkMenuMode();
    for (const listener of Array.from(this.listeners)) listener();
  }

  private checkedMode: Mode | null = null;

  /** The open limits changed in the preferences: they apply to the next open. */
  setLimits(limits: ShellSettings): void {
    this.settings = { ...limits };
  }

  /** A failure of work outside the document layer, shown in the error banner. */
  report(error: unknown): void {
    this.fail(error);
  }

  /** Sends the native menu's check marks again: the mode's and the ones the preferences own. */
  refreshMenuChecked(): void {
    this.checkMenuMode();
  }

  /** Keeps the native menu's mode check mark with the mode. */
  private checkMenuMode(): void {
    this.checkedMode = this.state.mode;
    const ids = {
      source: 'sourceMode',
      mixed: 'mixedMode',
      edit: 'editMode',
      browse: 'browseMode',
    };
    this.host.setMenuChecked([ids[this.state.mode], ...this.menuChecks()]).catch(() => undefined);
  }

  private status(key: string | null, values?: Record<string, unknown>): void {
    this.update({ status: key === null ? null : [{ key, values }] });
  }

  private fail(error: unknown): void {
    const patch: Partial<ShellState> = { banner: bannerOf(error) };
    if (isHostError(error) && error.code === 'conflict')
      patch.status = [{ key: 'app.externalChange' }];
    this.update(patch);
  }

  toast(key: string): void {
    if (this.toastTimer !== null) this.clearTimer(this.toastTimer);
    this.toastSerial += 1;
    const serial = this.toastSerial;
    this.update({ toast: { key, serial } });
    this.toastTimer = this.setTimer(() => {
      this.toastTimer = null;
      if (this.state.toast?.serial === serial) this.update({ toast: null });
    }, TOAST_MS);
  }

  /** Says once, in the banner, that the page was loaded again after its web process ended. */
  private async tellAboutRestart(): Promise<void> {
    const restart = await this.host.takePageRestart().catch(() => null);
    if (!restart) return;
    // For whoever reads the program's output: the window did not just blink.
    console.info(
      `zarvel: the page was loaded again after its web process ended (${restart.reason})`,
    );
    const message = restart.reason === 'memory' ? 'app.pageRestartedMemory' : 'app.pageRestarted';
    this.update({ banner: { code: 'pageRestarted', cause: restart, message } });
  }

  dismissBanner(): void {
    this.update({ banner: null });
  }

  // ---- editors ----

  attachRich(port: RichPort | null): void {
    this.rich = port;
  }

  attachSource(port: SourcePort | null): void {
    this.source = port;
    if (port && this.pendingSourceCaret) {
      const { line, column } = this.pendingSourceCaret;
      this.pendingSourceCaret = null;
      port.setCaret(line, column);
      port.scrollToLine(line);
    }
  }

  attachRichScroll(scroll: { get(): number; set(value: number): void } | null): void {
    this.richScroll = scroll;
  }

  /** A change notification from the rich editor. */
  richChanged = (): void => {
    if (this.applying || !this.state.document) return;
    this.edited = true;
    const patch: Partial<ShellState> = { document: markDirty(this.state.document) };
    if (this.state.mode === 'mixed') {
      this.lastInput = 'wysiwyg';
      patch.focusedPane = 'wysiwyg';
      this.restartTimer('sync');
    }
    if (patch.document !== this.state.document || patch.focusedPane) this.update(patch);
  };

  /** The source editor's exact text after a change. */
  sourceChanged = (text: string): void => {
    if (!this.state.document) return;
    this.edited = true;
    this.sourcePending = true;
    this.lastInput = 'source';
    this.update({
      sourceText: text,
      document: markDirty(this.state.document),
      focusedPane: 'source',
      totalLines: lineCount(text) + frontMatterLines(this.state.document),
    });
    if (this.state.mode === 'mixed') this.restartTimer('flush');
  };

  /** The rich caret moved: the status bar learns its source position at most once a frame. */
  richCaretChanged = (anchor: CaretAnchor | null): void => {
    this.richAnchor = anchor;
    this.caretFacts.request();
  };

  private richAnchor: CaretAnchor | null = null;

  private readonly caretFacts = createCaretFactsScheduler(
    () => {
      const document = this.state.document;
      const doc = this.rich?.getDocument();
      if (!document || !doc) return null;
      return {
        doc,
        anchor: this.richAnchor,
        index: new NormalizedLineIndex(detectMarkdownStyle(document.styleSource)),
        frontmatterLines: frontMatterLines(document),
        modified: this.edited,
        body: document.draft.body,
      };
    },
    (facts) => {
      const outline = { outline: facts.outline, caretBlock: facts.caretBlockIndex };
      // In source mode, and in split mode while the source has the focus, the source caret counts.
      if (this.state.mode === 'source') return this.update(outline);
      if (this.state.mode === 'mixed' && this.state.focusedPane === 'source')
        return this.update(outline);
      this.update({ ...outline, caret: facts.caret, totalLines: facts.totalLines });
    },
    (callback) => this.requestFrame(callback),
  );

  sourceCaretChanged = (position: CaretPosition): void => {
    const document = this.state.document;
    if (!document) return;
    const offset = frontMatterLines(document);
    this.update({
      caret: { line: position.line + offset, column: position.column },
      totalLines: lineCount(this.state.sourceText ?? document.draft.body) + offset,
    });
  };

  sourceFocused = (): void => {
    if (this.state.focusedPane !== 'source') this.update({ focusedPane: 'source' });
  };

  /** Focus left the source pane: in split mode its pending text goes to the rich editor at once. */
  sourceBlurred = (): void => {
    if (this.state.mode === 'mixed') this.flush();
  };

  richFocused = (): void => {
    if (this.state.focusedPane !== 'wysiwyg') this.update({ focusedPane: 'wysiwyg' });
  };

  richBlurred = (): void => {
    if (this.state.mode === 'mixed' && this.lastInput === 'wysiwyg' && !this.sourcePending)
      this.sync();
  };

  /** The rich editor reported that it could not load its text. */
  richParseFailed = (): void => {
    if (!this.state.document) return;
    this.enterSourceDirectly(this.state.document.draft.body, true);
    this.update({ parseFailed: true, status: [{ key: 'app.parseFailed' }] });
  };

  private restartTimer(kind: 'flush' | 'sync'): void {
    if (kind === 'flush') {
      if (this.flushTimer !== null) this.clearTimer(this.flushTimer);
      this.flushTimer = this.setTimer(() => {
        this.flushTimer = null;
        this.flush();
      }, FLUSH_MS);
    } else {
      if (this.syncTimer !== null) this.clearTimer(this.syncTimer);
      this.syncTimer = this.setTimer(() => {
        this.syncTimer = null;
        this.sync();
      }, SYNC_MS);
    }
  }

  private cancelTimers(): void {
    if (this.flushTimer !== null) this.clearTimer(this.flushTimer);
    if (this.syncTimer !== null) this.clearTimer(this.syncTimer);
    this.flushTimer = this.syncTimer = null;
  }

  /** Source text → rich editor. False when the text does not parse (the source text is kept). */
  flush(): boolean {
    this.source?.flush?.();
    if (this.flushTimer !== null) this.clearTimer(this.flushTimer);
    this.flushTimer = null;
    const text = this.state.sourceText;
    if (!this.sourcePending || text === null || !this.rich) return true;
    const scroll = this.richScroll?.get() ?? 0;
    this.applying = true;
    let accepted: boolean;
    try {
      accepted = this.rich.setText(text);
    } finally {
      this.applying = false;
    }
    if (!accepted) {
      this.update({ parseFailed: true, status: [{ key: 'app.parseFailed' }] });
      return false;
    }
    this.sourcePending = false;
    const patch: Partial<ShellState> = { parseFailed: false };
    if (this.state.parseFailed) patch.status = null;
    this.update(patch);
    if (this.state.mode !== 'source') this.richScroll?.set(scroll);
    return true;
  }

  /** Rich editor → source text, in split mode while nothing from the source is pending. */
  sync(): void {
    if (this.syncTimer !== null) this.clearTimer(this.syncTimer);
    this.syncTimer = null;
    if (this.state.mode !== 'mixed' || this.sourcePending) return;
    const text = this.richSerialized();
    if (text === null || text === this.state.sourceText) return;
    this.source?.setText(text);
    this.update({ sourceText: text });
  }

  private richSerialized(): string | null {
    const document = this.state.document;
    if (!document || !this.rich) return null;
    this.rich.flushPendingInput();
    const doc = this.rich.getDocument();
    if (!doc) return null;
    return this.edited && document.dirty ? serializeRich(document, doc) : document.draft.body;
  }

  // ---- current text ----

  /** The body the active document holds now, or null without a document or editor. */
  currentBody(): string | null {
    const document = this.state.document;
    if (!document) return null;
    this.source?.flush?.();
    return currentBody(document, {
      edited: this.edited,
      sourceShown: hasSource(this.state.mode),
      sourceText: this.state.sourceText,
      parseFailed: this.state.parseFailed,
      lastInputInSource: this.lastInput === 'source' && this.sourcePending,
      sourceOnly: this.state.mode === 'source' || document.plainText,
      rich: this.rich,
    });
  }

  /** The whole current text: front matter joined back. */
  currentText(): string | null {
    const document = this.state.document;
    const body = this.currentBody();
    if (!document || body === null) return null;
    return textToWrite(document, body);
  }

  private snapshot(): TabRecord[] {
    const { document, activeId, tabs } = this.state;
    if (!document || !activeId) return tabs;
    let raw = document.styleSource;
    if (document.dirty) {
      const text = this.currentText();
      if (text === null) return tabs;
      raw = text;
    }
    const record = tabFromDocument(
      activeId,
      document,
      raw,
      this.richScroll?.get() ?? 0,
      this.state.parseFailed,
    );
    return tabs.map((tab) => (tab.id === activeId ? record : tab));
  }

  // ---- loading documents into the editors ----

  /** Shows a document anew: new editors, fresh mode bookkeeping, source mode when it must be. */
  private showDocument(
    document: ActiveDocument,
    parseFailed: boolean,
    patch: Partial<ShellState>,
  ): void {
    this.cancelTimers();
    this.edited = false;
    this.sourcePending = false;
    this.lastInput = 'wysiwyg';
    const body = document.draft.body;
    const mustSource = document.plainText || parseFailed;
    const mode = this.state.mode;
    const offset = frontMatterLines(document);
    this.followWatch(document.path);
    const sameDocument = samePath(this.state.document?.path ?? null, document.path);
    this.update({
      ...(sameDocument
        ? {}
        : { collapsedOutline: new Set<number>(), outline: [], caretBlock: null }),
      ...patch,
      document,
      parseFailed,
      generation: this.state.generation + 1,
      richInitial: parseFailed || document.plainText ? '' : body,
      sourceText: hasSource(mode) || mustSource ? body : null,
      caret: null,
      totalLines: lineCount(body) + offset,
      focusedPane: mustSource ? 'source' : 'wysiwyg',
      mode: mustSource ? 'source' : mode,
    });
    if (this.state.sourceText !== null) this.pendingSourceCaret = { line: 1, column: 1 };
    this.caretFacts.request();
    void this.followRoot(document.path);
  }

  // ---- workspace ----

  private rootSerial = 0;
  private sidebarSerial = 0;

  /** The document left the workspace folder (or there is none): its own folder becomes it. */
  private async followRoot(path: string | null): Promise<void> {
    const root = this.state.workspaceRoot;
    if (path === null || (root !== null && isInsideRoot(path, root))) return;
    const folder = parentFolder(path);
    if (folder === '') return;
    const serial = ++this.rootSerial;
    try {
      await this.host.authorizePath(folder);
    } catch {
      return;
    }
    if (serial === this.rootSerial) this.update({ workspaceRoot: folder });
  }

  private requestSidebar(panel: SidebarRequest['panel'], focus: boolean): void {
    this.sidebarSerial += 1;
    this.update({
      sidebarRequest: { panel, focus, serial: this.sidebarSerial },
      panelChosen: true,
    });
  }

  /** `openFolder`: the chosen folder becomes the workspace and the file tree is shown. */
  async openFolder(): Promise<void> {
    try {
      const folder = await this.host.pickFolder();
      if (folder === null) return;
      this.rootSerial += 1;
      this.update({ workspaceRoot: folder });
      this.requestSidebar('files', false);
    } catch (error) {
      this.fail(error);
    }
  }

  /** `globalSearch`: the sidebar's content search, with its query field focused. */
  globalSearch(): void {
    this.requestSidebar('search', true);
  }

  /** The user chose a sidebar panel. */
  panelChosenByUser(): void {
    if (!this.state.panelChosen) this.update({ panelChosen: true });
  }

  toggleOutline(blockIndex: number): void {
    const collapsed = new Set(this.state.collapsedOutline);
    if (!collapsed.delete(blockIndex)) collapsed.add(blockIndex);
    this.update({ collapsedOutline: collapsed });
  }

  /** Reveals an outline entry: its index counts the blocks of the whole document. */
  revealBlock(blockIndex: number): void {
    const rich = this.rich;
    const shown = rich?.revealWholeDocumentBlock
      ? rich.revealWholeDocumentBlock(blockIndex)
      : rich?.revealBlock(blockIndex);
    if (shown) rich!.focus();
  }

  private frames(count: number, until: () => boolean): Promise<boolean> {
    return new Promise((resolve) => {
      let left = count;
      const check = () => {
        if (until()) return resolve(true);
        if (left-- <= 0) return resolve(false);
        this.requestFrame(check);
      };
      check();
    });
  }

  /**
   * Opens a file at a source line and column (a search hit): in source mode the source editor's
   * caret goes there, otherwise the rich editor reveals the block line holding it, with focus.
   */
  async openAt(path: string, line: number, column: number): Promise<void> {
    if (!(await this.open(path))) return;
    const active = () => samePath(this.state.document?.path ?? null, path);
    if (!(await this.frames(SETTLE_FRAMES, active))) return;
    const document = this.state.document!;
    const offset = frontMatterLines(document);
    if (this.state.mode === 'source') {
      const target = { line: Math.max(1, line - offset), column };
      const generation = this.state.generation;
      // A source editor that is still coming takes the caret when it attaches.
      this.pendingSourceCaret = target;
      await this.frames(SETTLE_FRAMES, () => this.source !== null);
      if (!this.source || this.state.generation !== generation || !active()) return;
      if (this.pendingSourceCaret === target) {
        this.pendingSourceCaret = null;
        this.source.setCaret(target.line, target.column);
        this.source.scrollToLine(target.line);
      }
      this.source.focus();
      return;
    }
    if (!(await this.frames(SETTLE_FRAMES, () => this.rich?.getDocument() != null))) return;
    if (!active()) return;
    const doc = this.rich!.getDocument()!;
    const index = new NormalizedLineIndex(detectMarkdownStyle(document.styleSource));
    const at = sourcePositionToBlock(index.blockIndex(doc, offset), { line, column });
    if (!at) return;
    const rich = this.rich!;
    if (rich.revealBlockLine) {
      rich.revealBlockLine(at.blockIndex, at.lineInBlock, at.columnInBlock, at.lineText, {
        focus: true,
      });
    } else if (rich.revealBlock(at.blockIndex)) {
      rich.focus();
    }
  }

  private enterSourceDirectly(body: string, pending = false): void {
    this.cancelTimers();
    this.sourcePending = pending;
    this.lastInput = 'source';
    this.pendingSourceCaret = { line: 1, column: 1 };
    this.update({ sourceText: body, mode: 'source', focusedPane: 'source' });
  }

  private followWatch(path: string | null): void {
    if (samePath(path, this.watchedPath) && path === this.watchedPath) return;
    this.acknowledged = null;
    const previous = this.watchedPath;
    this.watchedPath = path;
    if (previous !== null) this.host.unwatchFile().catch(() => undefined);
    if (path !== null) this.host.watchFile(path).catch(() => undefined);
  }

  // ---- opening ----

  private limitFor(path: string): number {
    const mb = isMarkdownPath(path) ? this.settings.markdownLimitMB : this.settings.textLimitMB;
    return mb * MEBIBYTE;
  }

  /** True to go on: the size is within the limit, or the user chose to continue. */
  private async sizeAllowed(path: string, size: number): Promise<boolean> {
    const limit = this.limitFor(path);
    if (size <= limit) return true;
    const answer = await this.ask(
      tooLargeQuestion(displayPath(path), formatSize(size), formatSize(limit)),
    );
    return answer === 'continue';
  }

  /**
   * Reads a file after checking its size against the open limit, before the read with the size on
   * disk and after it with the size read (unless the user already chose to go on). Null when the
   * user cancelled.
   */
  private async readWithinLimit(path: string): Promise<FileContent | null> {
    const stat = await this.host.stat(path);
    if (!(await this.sizeAllowed(path, stat.size))) return null;
    const asked = stat.size > this.limitFor(path);
    const file = await this.host.read(path);
    if (!asked && !(await this.sizeAllowed(path, file.size))) return null;
    return file;
  }

  /** The editor warm-up, given out once; it is only a head start, so a failing one is dropped. */
  private takeWarmEditor(): WarmUp | null {
    const warm = this.warmEditor;
    this.warmEditor = null;
    if (!warm) return null;
    return () => {
      try {
        const finish = warm();
        return () => {
          try {
            finish();
          } catch {
            // The first real layout pays instead.
          }
        };
      } catch {
        return () => undefined;
      }
    };
  }

  /** Warms the editor while the window shows no document, in two tasks of their own. */
  warmEditorWhileIdle(): void {
    if (!this.warmEditor) return;
    this.setTimer(() => {
      if (this.state.document) return;
      const finish = this.takeWarmEditor()?.();
      if (finish) this.setTimer(finish, 0);
    }, 0);
  }

  /** Opens a file, or activates the tab that already holds it. False when it was not opened. */
  async open(path: string): Promise<boolean> {
    try {
      await this.host.authorizePath(path);
      if (samePath(this.state.document?.path ?? null, path)) return true;
      const holder = this.state.tabs.find((tab) => samePath(tab.path, path));
      if (holder) {
        this.activate(holder.id);
        return true;
      }
      const file = await this.readWithinLimit(path);
      if (!file) return false;
      await afterWarming(file.content, () => this.takeWarmEditor());
      await afterPreparing(file.content, (text) => prepareToLoad(path, text));
      const { document, parseFailed } = loadDocument(path, file.content, file.mtime, file.size);
      await afterReading(document.draft.body);
      // Shown meanwhile, by another request for it.
      if (samePath(this.state.document?.path ?? null, path)) return true;
      let tabs = this.state.tabs;
      let id: string;
      const reuse = isReplaceable(this.state.document) && this.state.activeId !== null;
      if (reuse) id = this.state.activeId!;
      else {
        tabs = this.snapshot();
        id = this.ids.next();
      }
      const record = tabFromDocument(id, document, file.content, 0, parseFailed);
      tabs = reuse ? tabs.map((tab) => (tab.id === id ? record : tab)) : [...tabs, record];
      this.lastKnown = file.mtime;
      this.showDocument(document, parseFailed, {
        tabs,
        activeId: id,
        banner: null,
        conflict: null,
        status: parseFailed ? [{ key: 'app.parseFailed' }] : null,
      });
      this.acknowledged = file.mtime;
    } catch (error) {
      this.fail(error);
      return false;
    }
    await this.pushRecent(path);
    return true;
  }

  async openDialog(): Promise<void> {
    try {
      const path = await this.host.pickTextFile();
      if (path !== null) await this.open(path);
    } catch (error) {
      this.fail(error);
    }
  }

  newDocument(): void {
    let tabs = this.state.tabs;
    let id: string;
    if (isReplaceable(this.state.document) && this.state.activeId !== null)
      id = this.state.activeId;
    else {
      tabs = this.snapshot();
      id = this.ids.next();
    }
    const document = untitledDocument();
    const record = tabFromDocument(id, document, '', 0, false);
    tabs = tabs.some((tab) => tab.id === id)
      ? tabs.map((tab) => (tab.id === id ? record : tab))
      : [...tabs, record];
    this.lastKnown = null;
    this.showDocument(document, false, {
      tabs,
      activeId: id,
      banner: null,
      status: null,
      conflict: null,
    });
    this.acknowledged = null;
  }

  private setRecent(list: RecentItem[]): void {
    this.update({ recent: list });
    const valid = list.filter((item) => item.valid);
    const names = valid.map((item) => fileName(item.path));
    this.host
      .setMenuRecent(
        valid.map((item, index) => {
          const name = names[index];
          const twin = names.filter((other) => other === name).length > 1;
          const folder = fileName(parentFolder(item.path));
          return { id: `recent:${item.path}`, label: twin ? `${name} — ${folder}` : name };
        }),
      )
      .catch(() => undefined);
  }

  /**
   * Puts a path on the recent list. Only failures of the list itself are reported: a host without
   * the recent-files commands answers with a plain refusal, which is not the user's concern.
   */
  private async pushRecent(path: string): Promise<void> {
    try {
      this.setRecent(await this.host.recentPush(path));
    } catch (error) {
      if (isHostError(error)) this.fail(error);
    }
  }

  async removeRecent(path: string): Promise<void> {
    try {
      this.setRecent(await this.host.recentRemove(path));
    } catch (error) {
      this.fail(error);
    }
  }

  // ---- tabs ----

  /** Makes a tab active, keeping the current one as a snapshot. */
  activate(id: string): boolean {
    if (id === this.state.activeId) return true;
    if (this.state.question?.kind === 'unsaved') return false;
    const target = this.state.tabs.find((tab) => tab.id === id);
    if (!target) return false;
    const tabs = this.snapshot();
    this.restoreTab(target, tabs);
    return true;
  }

  private restoreTab(target: TabRecord, tabs: TabRecord[]): void {
    const plainText = isPlainTextPath(target.path);
    const loaded = loadDocument(
      target.path,
      target.raw,
      target.baseMtime,
      target.sizeBytes,
      plainText,
    );
    const document = { ...loaded.document, dirty: target.dirty };
    const parseFailed = target.parseFailed || loaded.parseFailed;
    this.lastKnown = target.baseMtime;
    this.showDocument(document, parseFailed, {
      tabs,
      activeId: target.id,
      banner: null,
      conflict: null,
      status: parseFailed && !plainText ? [{ key: 'app.parseFailed' }] : null,
    });
    this.acknowledged = target.baseMtime;
    const scrollTop = target.scrollTop;
    if (this.state.mode !== 'source' && scrollTop > 0) {
      this.setTimer(() => this.richScroll?.set(scrollTop), 0);
    }
  }

  cycle(step: 1 | -1): void {
    const next = cycleTab(this.state.tabs, this.state.activeId, step);
    if (next) this.activate(next);
  }

  reorder(draggedId: string, targetId: string): void {
    this.update({ tabs: moveTab(this.state.tabs, draggedId, targetId) });
  }

  private dirtyOf(tab: TabRecord): boolean {
    return tab.id === this.state.activeId ? !!this.state.document?.dirty : tab.dirty;
  }

  /** The name a document goes by: the file name, or the untitled name. */
  nameOf(tab: TabRecord | null): string {
    const path = tab
      ? tab.id === this.state.activeId
        ? this.state.document?.path
        : tab.path
      : null;
    return path ? fileName(path) : translate('app.untitled');
  }

  private returnToEmpty(closedHistory: string[]): void {
    this.cancelTimers();
    this.edited = false;
    this.sourcePending = false;
    this.followWatch(null);
    this.lastKnown = null;
    this.update({
      tabs: [],
      activeId: null,
      document: null,
      sourceText: null,
      parseFailed: false,
      conflict: null,
      banner: null,
      caret: null,
      totalLines: 1,
      closedHistory,
      generation: this.state.generation + 1,
      status: [{ key: 'app.noFile' }],
    });
  }

  async closeTab(id: string): Promise<boolean> {
    if (!this.activate(id)) return false;
    if (!(await this.askUnsaved())) return false;
    const closed = this.state.tabs.find((tab) => tab.id === id);
    if (!closed) return false;
    const history = pushClosed(this.state.closedHistory, [
      this.state.document?.path ?? closed.path,
    ]);
    const next = successorAfterClose(this.state.tabs, id);
    if (next === null) {
      this.returnToEmpty(history);
      return true;
    }
    const tabs = this.state.tabs.filter((tab) => tab.id !== id);
    this.update({ closedHistory: history });
    this.restoreTab(
      tabs.find((tab) => tab.id === next)!,
      tabs,
    );
    return true;
  }

  async closeMany(kind: CloseSetKind, clickedId: string): Promise<boolean> {
    const { tabs, activeId } = this.state;
    const set = closeSet(kind, tabs, clickedId, activeId, !!this.state.document?.dirty);
    if (!set.length) return true;
    const dirty = set.filter((tab) => this.dirtyOf(tab));
    if (dirty.length) {
      const names = dirty.map((tab) => this.nameOf(tab));
      const answer = await this.ask(
        closeManyQuestion(dirty.length, names.join(translate('app.listSeparator'))),
      );
      if (answer === 'cancel') return false;
      if (answer === 'save') {
        for (const tab of dirty) {
          if (!this.activate(tab.id) || !(await this.save(false))) return false;
        }
      }
    }
    const closedIds = new Set(set.map((tab) => tab.id));
    const current = this.state.tabs;
    const history = pushClosed(
      this.state.closedHistory,
      current
        .filter((tab) => closedIds.has(tab.id))
        .map((tab) =>
          tab.id === this.state.activeId ? (this.state.document?.path ?? null) : tab.path,
        ),
    );
    const next = successorAfterCloseSet(current, closedIds, this.state.activeId);
    if (next === null) {
      this.returnToEmpty(history);
      return true;
    }
    const remaining = current.filter((tab) => !closedIds.has(tab.id));
    if (next === this.state.activeId) this.update({ tabs: remaining, closedHistory: history });
    else {
      this.update({ closedHistory: history });
      this.restoreTab(
        remaining.find((tab) => tab.id === next)!,
        remaining,
      );
    }
    return true;
  }

  async reopenClosed(): Promise<void> {
    const history = this.state.closedHistory;
    if (!history.length) return;
    const path = history[history.length - 1];
    this.update({ closedHistory: history.slice(0, -1) });
    await this.open(path);
  }

  async copyPath(tab: TabRecord): Promise<void> {
    if (!tab.path) return;
    try {
      await this.writeClipboard(displayPath(tab.path));
      this.status('tab.pathCopied');
    } catch {
      this.status('tab.copyPathFailed');
    }
  }

  async reveal(path: string): Promise<void> {
    try {
      if (!(await this.host.revealInFolder(path))) this.status('context.revealUnsupported');
    } catch (error) {
      this.fail(error);
    }
  }

  // ---- questions ----

  private ask(question: QuestionSpec): Promise<string> {
    // A new question answers the one showing with its dismissal.
    if (this.answer && this.state.question) this.answer(this.state.question.dismissId);
    this.questionSerial += 1;
    const serial = this.questionSerial;
    return new Promise((resolve) => {
      this.answer = (id) => {
        if (this.state.question?.serial !== serial) return;
        this.answer = null;
        this.update({ question: null });
        resolve(id);
      };
      this.update({ question: { ...question, serial } });
    });
  }

  /** The answer to the question showing (a button id). */
  answerQuestion(id: string): void {
    this.answer?.(id);
  }

  /** True to proceed: the active document is clean, saved, or the user gave it up. */
  askUnsaved(): Promise<boolean> {
    if (this.unsavedPending) return this.unsavedPending;
    const document = this.state.document;
    if (!document || !document.dirty) return Promise.resolve(true);
    const active = this.state.tabs.find((tab) => tab.id === this.state.activeId) ?? null;
    const pending = (async () => {
      const answer = await this.ask(unsavedQuestion(this.nameOf(active)));
      if (answer === 'cancel') return false;
      if (answer === 'dontSave') return true;
      return this.save(false);
    })();
    this.unsavedPending = pending;
    pending.finally(() => {
      if (this.unsavedPending === pending) this.unsavedPending = null;
    });
    return pending;
  }

  // ---- saving ----

  /** Saves the active document; true on success (including "nothing to save"). */
  async save(saveAs: boolean): Promise<boolean> {
    const document = this.state.document;
    if (!document) return false;
    if (!saveAs && document.path !== null && !document.dirty) {
      this.status('app.nothingToSave');
      return true;
    }
    try {
      const text = this.currentText();
      if (text === null) return false;
      let target = document.path;
      if (saveAs || target === null) {
        const offered = document.path ?? `${translate('app.untitled')}.md`;
        target = await this.host.pickSavePath(offered);
        if (target === null) return false;
        await this.host.authorizePath(target);
      }
      const expected = !saveAs && document.path !== null ? document.baseMtime : undefined;
      let written;
      try {
        written = await this.host.write(target, text, expected);
      } catch (error) {
        if (isHostError(error) && error.code === 'conflict')
          this.update({
            conflict: { kind: 'modified', source: 'save', mtime: error.actualMtime ?? null },
          });
        else if (isHostError(error) && error.code === 'not_found' && !saveAs)
          this.update({ conflict: { kind: 'deleted', source: 'save', mtime: null } });
        throw error;
      }
      this.afterWrite(target, text, written.mtime, written.size, document);
      return true;
    } catch (error) {
      this.fail(error);
      return false;
    }
  }

  private afterWrite(
    target: string,
    text: string,
    mtime: number,
    size: number,
    before: ActiveDocument,
  ): void {
    const plainText = isPlainTextPath(target);
    const { document } = loadDocument(
      target,
      text,
      mtime,
      size,
      plainText,
      baselineAfterSave(before, plainText),
    );
    this.lastKnown = mtime;
    this.acknowledged = mtime;
    const tabs = this.state.tabs.map((tab) =>
      tab.id === this.state.activeId
        ? { ...tab, path: target, baseMtime: mtime, sizeBytes: size, dirty: false, raw: text }
        : tab,
    );
    let status: MessageRef[] | null = null;
    const patch: Partial<ShellState> = {};
    if (plainText !== before.plainText) {
      status = [{ key: plainText ? 'app.savedAsPlainText' : 'app.savedAsMarkdown' }];
    }
    // The editors keep their content (and undo history); the text they hold is now the baseline.
    // The rich editor's blocks are compared by content against the new baseline, so a later save
    // still copies unchanged blocks.
    // Source text not yet given to the rich editor stays pending: it is what the rich editor must
    // show when the mode changes.
    this.edited = false;
    if (plainText && !before.plainText) {
      const body = document.draft.body;
      patch.sourceText = body;
      patch.mode = 'source';
      patch.focusedPane = 'source';
      this.pendingSourceCaret = null;
    }
    this.followWatch(target);
    this.acknowledged = mtime;
    this.update({
      ...patch,
      document,
      tabs,
      conflict: null,
      banner: null,
      status,
    });
    this.toast('status.saved');
    if (before.path === null)
      this.host.recentPush(target).then(
        (list) => this.setRecent(list),
        () => undefined,
      );
  }

  async resolveConflict(action: ConflictAction): Promise<void> {
    const conflict = this.state.conflict;
    switch (action) {
      case 'reload':
        await this.reload();
        return;
      case 'keep':
        if (conflict?.mtime != null) this.acknowledged = conflict.mtime;
        this.update({ conflict: null, status: null });
        return;
      case 'overwrite':
        await this.overwrite();
        return;
      case 'saveAs':
        this.update({ conflict: null });
        await this.save(true);
        return;
    }
  }

  private async overwrite(): Promise<void> {
    const document = this.state.document;
    if (!document || document.path === null) return;
    try {
      const text = this.currentText();
      if (text === null) return;
      const written = await this.host.write(document.path, text);
      this.afterWrite(document.path, text, written.mtime, written.size, document);
    } catch (error) {
      this.fail(error);
    }
  }

  async reload(): Promise<void> {
    const document = this.state.document;
    if (this.reloading || !document || document.path === null) return;
    this.reloading = true;
    const activeId = this.state.activeId;
    const path = document.path;
    try {
      const file = await this.readWithinLimit(path);
      if (!file) return;
      if (this.state.activeId !== activeId) return;
      const caretLine = this.state.caret?.line ?? 1;
      const loaded = loadDocument(path, file.content, file.mtime, file.size, document.plainText);
      this.lastKnown = file.mtime;
      const tabs = this.state.tabs.map((tab) =>
        tab.id === activeId
          ? tabFromDocument(tab.id, loaded.document, file.content, 0, loaded.parseFailed)
          : tab,
      );
      this.showDocument(loaded.document, loaded.parseFailed, {
        tabs,
        conflict: null,
        banner: null,
        status: loaded.parseFailed && !document.plainText ? [{ key: 'app.parseFailed' }] : null,
      });
      this.acknowledged = file.mtime;
      if (this.state.sourceText !== null) {
        const line = Math.max(1, caretLine - frontMatterLines(loaded.document));
        this.pendingSourceCaret = {
          line: Math.min(line, lineCount(loaded.document.draft.body)),
          column: 1,
        };
      }
      if (!loaded.parseFailed && !document.plainText) this.toast('external.reloaded');
    } catch (error) {
      this.fail(error);
    } finally {
      this.reloading = false;
    }
  }

  // ---- outside changes ----

  async fileChanged(event: FileChangedEvent): Promise<void> {
    const document = this.state.document;
    if (!document || this.reloading) return;
    const conflict = conflictFromEvent(event, {
      path: document.path,
      baseMtime: document.baseMtime,
      lastKnown: this.lastKnown,
      acknowledged: this.acknowledged,
    });
    if (!conflict) return;
    this.update({ conflict });
    if (!isAskedAsQuestion(conflict)) return;
    const active = this.state.tabs.find((tab) => tab.id === this.state.activeId) ?? null;
    const answer = await this.ask(reloadQuestion(this.nameOf(active), document.dirty));
    if (this.state.conflict !== conflict) return;
    await this.resolveConflict(answer === 'reload' ? 'reload' : 'keep');
  }

  // ---- closing the window ----

  /** The close-request handler: true vetoes the close and asks about unsaved work first. */
  closeRequested = (): boolean => {
    if (this.closeConfirmed) return false;
    const anyDirty =
      !!this.state.document?.dirty ||
      this.state.tabs.some((tab) => tab.id !== this.state.activeId && tab.dirty);
    if (!anyDirty) return false;
    if (!this.closing) void this.closeWindowAsking();
    return true;
  };

  private async closeWindowAsking(): Promise<void> {
    this.closing = true;
    try {
      if (!(await this.askUnsaved())) return;
      for (const tab of this.state.tabs.slice()) {
        if (tab.id === this.state.activeId || !tab.dirty) continue;
        if (!this.activate(tab.id) || !(await this.askUnsaved())) return;
      }
      this.closeConfirmed = true;
      await this.host.closeWindow();
    } catch (error) {
      this.closeConfirmed = false;
      this.fail(error);
    } finally {
      this.closing = false;
    }
  }

  // ---- modes ----

  setMode(target: Mode): void {
    const { mode, document } = this.state;
    if (target === mode) return;
    if (target !== 'source' && document?.plainText) {
      this.status('mode.plainTextLocked');
      return;
    }
    if (!document) return;
    if (mode !== 'source') this.savedScroll = this.richScroll?.get() ?? 0;
    const patch: Partial<ShellState> = { mode: target };
    let reveal: { block: number; focus: boolean } | null = null;
    if (hasSource(mode) && !hasSource(target)) {
      const caret = this.sourceCaretInBody();
      if (!this.flush()) return;
      if (this.state.parseFailed) {
        this.status('app.parseFailed');
        return;
      }
      if (mode === 'source' || this.lastInput === 'source')
        reveal = this.blockOf(caret, target === 'edit');
      this.sourcePending = false;
      this.lastInput = 'wysiwyg';
      patch.sourceText = null;
      patch.focusedPane = 'wysiwyg';
    } else if (!hasSource(mode) && hasSource(target)) {
      if (!this.rich) return;
      if (this.flushTimer !== null) this.clearTimer(this.flushTimer);
      this.flushTimer = null;
      this.sourcePending = false;
      this.lastInput = 'wysiwyg';
      patch.focusedPane = target === 'source' ? 'source' : 'wysiwyg';
      patch.sourceText = this.richSerialized() ?? document.draft.body;
      this.pendingSourceCaret = this.richCaretInBody();
    } else if (mode === 'source' && target === 'mixed') {
      const caret = this.sourceCaretInBody();
      if (!this.flush()) return;
      if (this.state.parseFailed) {
        this.status('app.parseFailed');
        return;
      }
      reveal = this.blockOf(caret, false);
    } else if (mode === 'mixed' && target === 'source') {
      if (this.syncTimer !== null) this.clearTimer(this.syncTimer);
      this.syncTimer = null;
      if (this.lastInput === 'wysiwyg') this.sync();
      patch.focusedPane = 'source';
    }
    if (target !== 'source') this.lastRichMode = target;
    this.update(patch);
    if (target !== 'source') {
      const scroll = this.savedScroll;
      this.setTimer(() => {
        this.richScroll?.set(scroll);
        if (reveal && this.rich) {
          this.rich.revealBlock(reveal.block);
          if (reveal.focus) this.rich.focus();
        }
      }, 0);
    }
  }

  private savedScroll = 0;

  toggleSource(): void {
    if (this.state.mode !== 'source') this.setMode('source');
    else
      this.setMode(
        this.lastRichMode && this.lastRichMode !== 'source' ? this.lastRichMode : 'edit',
      );
  }

  /** The source caret as a body position. */
  private sourceCaretInBody(): CaretPosition | null {
    const document = this.state.document;
    if (!document || !this.state.caret) return null;
    const line = this.state.caret.line - frontMatterLines(document);
    return line >= 1 ? { line, column: this.state.caret.column } : null;
  }

  private richCaretInBody(): CaretPosition {
    const document = this.state.document;
    const doc = this.rich?.getDocument();
    const anchor = this.rich?.getCaretAnchor();
    if (!document || !doc || !anchor) return { line: 1, column: 1 };
    const index = new NormalizedLineIndex(detectMarkdownStyle(document.styleSource));
    return caretToSourcePosition(anchor, index.blockIndex(doc, 0)) ?? { line: 1, column: 1 };
  }

  private blockOf(
    caret: CaretPosition | null,
    focus: boolean,
  ): { block: number; focus: boolean } | null {
    const document = this.state.document;
    const doc = this.rich?.getDocument();
    if (!caret || !document || !doc) return null;
    const index = new NormalizedLineIndex(detectMarkdownStyle(document.styleSource));
    const position = sourcePositionToBlock(index.blockIndex(doc, 0), caret);
    return position ? { block: position.blockIndex, focus } : null;
  }

  toggleReference(): void {
    if (this.state.reference !== null) {
      this.update({ reference: null });
      return;
    }
    const candidate = this.state.tabs.find(
      (tab) => tab.id !== this.state.activeId && !isPlainTextPath(tab.path),
    );
    if (!candidate) {
      this.toast('split.needTwoTabs');
      return;
    }
    this.update({ reference: candidate.id });
  }

  showReference(id: string | null): void {
    this.update({ reference: id });
  }

  // ---- links and drops ----

  async openLink(href: string): Promise<void> {
    const target: LinkTarget = resolveLink(href, this.state.document?.path ?? null);
    try {
      if (target.kind === 'external') {
        await this.host.openExternal(target.url);
        return;
      }
      if (target.kind === 'anchor') {
        if (!this.rich?.revealAnchor(target.href)) this.status('app.anchorMissing', { href });
        return;
      }
      if (target.kind === 'file' && isTextOpenable(target.path)) {
        await this.host.authorizePath(target.path);
        const stat = await this.host.stat(target.path).catch(() => null);
        if (!stat || stat.isDir) {
          this.status('app.linkRefused', { href });
          return;
        }
        if ((await this.open(target.path)) && target.fragment) {
          if (!this.rich?.revealAnchor('#' + target.fragment))
            this.status('app.anchorMissing', { href: target.fragment });
        }
        return;
      }
      this.status('app.linkRefused', { href });
    } catch (error) {
      this.fail(error);
    }
  }

  /**
   * A wiki link. Without a workspace of notes to look the name up in, it is a link to the name
   * itself: ".md" appended unless it has a document extension or a scheme.
   */
  async openNote(name: string, anchor: string | null): Promise<void> {
    const target = name.trim();
    const hasExtension = /\.(md|markdown|mdown|mkd|txt|text)$/i.test(target);
    const hasScheme = /^[A-Za-z][A-Za-z0-9+.-]*:/.test(target);
    const href =
      (hasExtension || hasScheme ? target : `${target}.md`) + (anchor ? `#${anchor}` : '');
    await this.openLink(href);
  }

  async dropped(paths: readonly string[]): Promise<void> {
    const documents = paths.filter(isDroppableDocument);
    const images = paths.filter((path) => !isDroppableDocument(path) && isDroppableImage(path));
    const rejected = paths.filter((path) => !isDroppableDocument(path) && !isDroppableImage(path));
    if (documents.length) {
      if (!(await this.open(documents[0]))) return;
      const skipped = [...rejected, ...documents.slice(1), ...images];
      if (skipped.length) this.status('drop.partial', { names: nameList(skipped) });
      return;
    }
    if (images.length) {
      this.status('drop.imageOnlyInEditor');
      return;
    }
    this.status('drop.unsupported', { names: nameList(paths) });
  }

  // ---- commands ----

  /** Menu, toolbar and keyboard commands by id. */
  run(id: string): void {
    if (id.startsWith('recent:')) {
      void this.open(id.slice('recent:'.length));
      return;
    }
    if (this.state.question?.kind === 'unsaved') return;
    const formatId = FORMAT_COMMANDS[id];
    if (formatId !== undefined) {
      if (!this.rich || hasSource(this.state.mode) || this.state.mode === 'browse') return;
      const applied = formatId === 'link' ? this.rich.toggleLink() : this.rich.format(formatId);
      if (!applied) this.status('app.formatNotApplicable');
      return;
    }
    switch (id) {
      case 'new':
        return this.newDocument();
      case 'open':
        void this.openDialog();
        return;
      case 'save':
        void this.save(false);
        return;
      case 'saveAs':
        void this.save(true);
        return;
      case 'close':
        if (this.state.activeId) void this.closeTab(this.state.activeId);
        return;
      case 'nextTab':
        return this.cycle(1);
      case 'prevTab':
        return this.cycle(-1);
      case 'reopenTab':
        void this.reopenClosed();
        return;
      case 'sourceMode':
        return this.setMode('source');
      case 'mixedMode':
        return this.setMode('mixed');
      case 'editMode':
        return this.setMode('edit');
      case 'browseMode':
        return this.setMode('browse');
      case 'toggleSourceMode':
        return this.toggleSource();
      case 'openFolder':
        void this.openFolder();
        return;
      case 'globalSearch':
        return this.globalSearch();
      case 'undo':
        this.undo();
        return;
      case 'redo':
        this.redo();
        return;
      default:
        // Commands of features not built yet are accepted and do nothing.
        return;
    }
  }

  undo(): boolean {
    if (this.state.focusedPane === 'source' && this.source) return this.source.undo();
    return this.rich?.undo() ?? false;
  }

  redo(): boolean {
    if (this.state.focusedPane === 'source' && this.source) return this.source.redo();
    return this.rich?.redo() ?? false;
  }

  // ---- start and stop ----

  /** Subscribes to the host and opens what was handed over at start; returns the teardown. */
  start(): () => void {
    this.host.setShortcuts(DEFAULT_SHORTCUTS);
    void this.tellAboutRestart();
    this.stops.push(this.host.onMenuCommand((id) => this.run(id)));
    let lastOutside: string | null = null;
    const openOutside = (path: string) => void this.open(path);
    this.stops.push(
      holdSubscription(
        async (deliver: (path: string) => void) => {
          const stop = await this.host.onFileOpenedFromOutside(deliver);
          try {
            const pending = await this.host.takePendingOpen();
            if (pending !== null && pending !== lastOutside) await this.open(pending);
          } finally {
            this.update({ ready: true });
          }
          return stop;
        },
        (path: string) => {
          lastOutside = path;
          openOutside(path);
        },
        (error) => {
          this.update({ ready: true });
          this.fail(error);
        },
      ),
    );
    this.stops.push(
      holdSubscription(
        (deliver: (drop: { paths: string[] }) => void) =>
          this.host.onFilesDropped((drop) => deliver(drop as { paths: string[] })),
        (drop) => void this.dropped(drop.paths),
        (error) => this.fail(error),
      ),
    );
    this.stops.push(
      holdSubscription(
        (deliver: (event: FileChangedEvent) => void) => this.host.onFileChanged(deliver),
        (event) => void this.fileChanged(event).catch((error) => this.fail(error)),
        (error) => this.fail(error),
      ),
    );
    this.stops.push(
      holdSubscription(
        (deliver: () => boolean | undefined) =>
          this.host.onCloseRequested(() => deliver() ?? false),
        () => this.closeRequested(),
        (error) => this.fail(error),
      ),
    );
    this.host.recentList().then(
      (list) => this.setRecent(list),
      (error) => {
        if (isHostError(error)) this.fail(error);
      },
    );
    if (this.host.environment === 'browser') this.update({ ready: true });
    return () => {
      for (const stop of this.stops.splice(0)) stop();
      this.cancelTimers();
    };
  }
}

export type { Banner, MessageRef } from './status';
export type { Question, QuestionButton } from './questions';
