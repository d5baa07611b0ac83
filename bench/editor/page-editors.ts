// Runs inside the benchmark page (the application's page, in Chromium and in the program window):
// opens one body in the rich editor, in the source editor or in a bare CodeMirror view (the
// reference), over the page, and measures opening, lazy parsing, jumps and saving.
import { markdown } from '@codemirror/lang-markdown';
import { EditorState } from '@codemirror/state';
import { EditorView as CodeMirrorView } from '@codemirror/view';
import type { Node as PMNode } from 'prosemirror-model';
import type { EditorView } from 'prosemirror-view';
import { RichEditorCore } from '../../ui/src/editor/index';
import { EDITOR_FEATURES } from '../../ui/src/editor/core/features';
import {
  SECTION_MEASURES,
  sectionsFeature,
  sectionsFeatureWith,
} from '../../ui/src/editor/sections/sections-feature';
import {
  buildBaseline,
  detectMarkdownStyle,
  isPendingSection,
  isRun,
  parseWorkerAt,
  pendingPlaceholders,
  prepareLongText,
  serializeIncremental,
  type Baseline,
} from '../../ui/src/markdown/index';
import {
  afterPreparing,
  afterReading,
  afterWarming,
  type WarmUp,
} from '../../ui/src/shell/open-pacing';
import { prepareFirstLayout } from '../../ui/src/editor/layout/first-layout-warmup';
import { SourceEditorCore } from '../../ui/src/source/source-editor-core';
import { benchText, type BenchCase } from './bench-texts';
import { Responsiveness, afterPaint, frames } from './page-probes';

const OVERLAY_ID = 'editor-bench-overlay';

/**
 * An element over the whole page. For the rich editor it is the scroller the application gives it
 * (`md-rich-pane` around `md-page`), so the application's own styles lay it out.
 */
function overlay(kind: 'rich' | 'code'): { scroller: HTMLElement; host: HTMLElement } {
  document.getElementById(OVERLAY_ID)?.remove();
  const scroller = document.createElement('div');
  scroller.id = OVERLAY_ID;
  scroller.style.cssText =
    'position:fixed;inset:0;z-index:2147483647;background:#fff;display:block;height:100vh;';
  const host = document.createElement('div');
  if (kind === 'rich') {
    scroller.className = 'md-rich-pane';
    const page = document.createElement('div');
    page.className = 'md-page';
    page.appendChild(host);
    scroller.appendChild(page);
  } else {
    scroller.style.overflow = 'hidden';
    host.style.height = '100%';
    scroller.appendChild(host);
  }
  document.body.appendChild(scroller);
  return { scroller, host };
}

let text = '';

/**
 * The application's own parse worker script (the page's build emits it; the page's rules let
 * workers load from there only), set by the benchmark before this script runs. This script is not
 * part of that build: without it the rich editor would parse every part on the page's thread.
 */
declare global {
  interface Window {
    editorBenchParseWorker?: string;
  }
}

/** The rich editor's features, its background parsing in the application's workers. */
function richFeatures() {
  const url = window.editorBenchParseWorker;
  if (!url) throw new Error('no parse worker script given to the benchmark page');
  const sections = sectionsFeatureWith({ createWorker: () => parseWorkerAt(url) });
  return EDITOR_FEATURES.map((feature) => (feature === sectionsFeature ? sections : feature));
}

interface OpenEditor {
  destroy(): void;
  /** Puts the caret into a (parsed) paragraph in the middle of the text and focuses the editor. */
  focusMiddle(): void;
  /** Whether the line or paragraph holding the caret contains `typed`. */
  holdsTyped(typed: string): boolean;
}

let editor: OpenEditor | null = null;
let rich: {
  core: RichEditorCore;
  view: EditorView;
  baseline: Baseline;
  scroller: HTMLElement;
} | null = null;
let plain: CodeMirrorView | null = null;

export function close(): void {
  editor?.destroy();
  editor = null;
  rich = null;
  plain = null;
  document.getElementById(OVERLAY_ID)?.remove();
}

/** Generates the body in the page; the editors open it from there. */
export function prepare(which: BenchCase) {
  close();
  text = benchText(which);
  let lines = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) lines++;
  return { chars: text.length, bytes: new TextEncoder().encode(text).length, lines };
}

/** Source placeholders not parsed yet, those folded into runs of far blocks included. */
const pendingCount = (doc: PMNode) => pendingPlaceholders(doc);

/** A paragraph of some length near the middle of the document (far parts may be folded runs). */
function middleParagraph(doc: PMNode): number {
  const middle = Math.floor(doc.childCount / 2);
  const fits = (index: number) => {
    const node = doc.child(index);
    return node.type.name === 'paragraph' && node.textContent.length > 40;
  };
  for (let d = 0; d < doc.childCount; d++) {
    if (middle + d < doc.childCount && fits(middle + d)) return middle + d;
    if (middle - d >= 0 && fits(middle - d)) return middle - d;
  }
  return -1;
}

/** What the background parsing of the open rich editor has reached, looked at on a timer. */
interface ParseWatch {
  done: boolean;
  /** From the start of the opening until no placeholder was pending; NaN when the limit passed. */
  allParsed: number;
  pending: number;
  longestTask: number;
  method: 'longtask' | 'frames';
  /** Parts parsed in a worker and on the page's thread since the opening. */
  inWorkers: number;
  onPage: number;
}
let parseWatch: ParseWatch | null = null;
/** How often the background parsing is looked at: the figure is this much late at most. */
const PARSE_CHECK_MS = 50;

let warmedUp = false;
/** The editor warm-up of the application, given out once in the page. */
function takeWarmUp(): WarmUp | null {
  if (warmedUp) return null;
  warmedUp = true;
  return () => prepareFirstLayout(document.body);
}

/**
 * Opens the body in the rich editor as the application does (the documents layer builds the
 * baseline, then, a frame later for a long text, the editor opens on the same text, focused) and resolves at its first paint.
 * With `watchMs`, the page's responsiveness and the parsing of placeholders are then followed
 * until none is pending (or until `watchMs` has passed), see `parseStatus`.
 */
export async function openRich(watchMs: number | null) {
  close();
  parseWatch = null;
  const { scroller, host } = overlay('rich');
  const probe = watchMs === null ? null : new Responsiveness();
  probe?.start();
  await frames(2);
  const start = performance.now();
  // As the application makes a document of a long text it has read, and shows it: the first time
  // in the page an editor laid out unseen, its walk through the whole text between two frames, then
  // the baseline, then the editor after a frame. (Started with a file, the application has had no
  // time to warm the editor while idle: this is that case.)
  await afterWarming(text, takeWarmUp);
  await afterPreparing(text, prepareLongText);
  const baseline = buildBaseline(text).baseline;
  await afterReading(text);
  const core = new RichEditorCore(host, { initialText: text, autoFocus: true }, richFeatures());
  const built = performance.now();
  const painted = await afterPaint();
  const view = core.__test.view!;
  rich = { core, view, baseline, scroller };
  editor = {
    destroy: () => core.destroy(),
    focusMiddle: () => {
      const index = middleParagraph(view.state.doc);
      if (index < 0) throw new Error('no parsed paragraph in the document');
      core.handle.revealBlockLine(index, 0, 20, '', { focus: true });
    },
    holdsTyped: (typed) => view.state.selection.$head.parent.textContent.includes(typed),
  };
  const doc = view.state.doc;
  const opened = {
    firstPaint: painted - start,
    build: built - start,
    nodes: doc.childCount,
    pendingAtPaint: pendingCount(doc),
    editable: view.editable && view.hasFocus(),
  };
  if (probe && watchMs !== null) {
    const watch: ParseWatch = {
      done: false,
      allParsed: Number.NaN,
      pending: opened.pendingAtPaint,
      longestTask: Number.NaN,
      method: probe.method,
      inWorkers: 0,
      onPage: 0,
    };
    parseWatch = watch;
    const finish = (allParsed: number) => {
      const count = (name: string) =>
        performance.getEntriesByName(name).filter((e) => e.startTime >= start).length;
      Object.assign(watch, { done: true, allParsed }, probe.stop(), {
        inWorkers: count(SECTION_MEASURES.workerParse),
        onPage: count(SECTION_MEASURES.pageParse),
      });
    };
    // Looked at on a timer, not once a frame: asking for frames would cut the idle periods the
    // background parsing runs in to what is left of each frame.
    const follow = () => {
      if (rich?.view !== view) return finish(Number.NaN);
      watch.pending = pendingCount(view.state.doc);
      const now = performance.now();
      if (watch.pending === 0) finish(now - start);
      else if (now - start > watchMs) finish(Number.NaN);
      else setTimeout(follow, PARSE_CHECK_MS);
    };
    follow();
  }
  return opened;
}

export function parseStatus(): ParseWatch | null {
  return parseWatch;
}

/**
 * The top-level block shown near the middle of the scroller's viewport (looked for a little above
 * and below too, past the gaps between blocks and below the end of the text), and whether it is
 * shown parsed: rendered, not a windowing placeholder, not a source placeholder waiting to be
 * parsed, and not a run of far blocks folded into their source.
 */
function blockInView(view: EditorView, scroller: HTMLElement): { index: number; parsed: boolean } {
  const box = scroller.getBoundingClientRect();
  const editor = view.dom.getBoundingClientRect();
  const x = editor.left + editor.width / 2;
  for (const share of [0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8, 0.1]) {
    let el = document.elementFromPoint(x, box.top + scroller.clientHeight * share);
    while (el && el.parentElement !== view.dom) el = el.parentElement;
    if (!el) continue;
    const doc = view.state.doc;
    const index = doc.resolve(view.posAtDOM(el, 0)).index(0);
    const windowed = el.classList.contains('md-block-placeholder');
    const node = index < doc.childCount ? doc.child(index) : null;
    return { index, parsed: !windowed && !!node && !isPendingSection(node) && !isRun(node) };
  }
  return { index: -1, parsed: false };
}

/**
 * Scrolls the rich editor to `fraction` of its height, as a drag of the scroll bar does, and waits
 * until the block in view is shown parsed and painted.
 */
async function jump(fraction: number, limitMs: number) {
  const { view, scroller } = rich!;
  const t0 = performance.now();
  scroller.scrollTop = Math.round(fraction * (scroller.scrollHeight - scroller.clientHeight));
  // Looked at right after each frame's paint: what is there then is what that frame showed (the
  // block windowing renders in a frame callback of its own, before the paint).
  for (;;) {
    const painted = await afterPaint();
    const seen = blockInView(view, scroller);
    if (seen.parsed)
      return { wait: painted - t0, block: seen.index, pending: pendingCount(view.state.doc) };
    if (performance.now() - t0 > limitMs)
      return { wait: Number.NaN, block: seen.index, pending: pendingCount(view.state.doc) };
  }
}

/**
 * Opens the rich editor and, right after its first paint, jumps to the middle and then to the end.
 * The page's responsiveness is followed from the first jump on, through a last jump to a quarter of
 * the way down once the others have landed, until `settleMs` after it: a reader goes on scrolling
 * while the parts around each landing are drawn and parsed.
 */
export async function openRichAndJump(limitMs: number, settleMs: number) {
  const opened = await openRich(null);
  const probe = new Responsiveness();
  probe.start();
  const middle = await jump(0.5, limitMs);
  const end = await jump(1, limitMs);
  await new Promise((resolve) => setTimeout(resolve, settleMs));
  await jump(0.25, limitMs);
  await new Promise((resolve) => setTimeout(resolve, settleMs));
  const { longestTask } = probe.stop();
  return { ...opened, middle, end, longestTask };
}

/**
 * The bare CodeMirror reference: a view with Markdown over the same text, focused, until its first
 * paint; the page's responsiveness is followed until `settleMs` after it, while CodeMirror's own
 * background parsing runs.
 */
export async function openPlain(settleMs: number) {
  close();
  const { host } = overlay('code');
  const probe = new Responsiveness();
  probe.start();
  await frames(2);
  const start = performance.now();
  const view = new CodeMirrorView({
    parent: host,
    state: EditorState.create({ doc: text, extensions: [markdown()] }),
  });
  view.dom.style.height = '100%';
  view.focus();
  const painted = await afterPaint();
  plain = view;
  editor = {
    destroy: () => view.destroy(),
    focusMiddle: () => {
      const line = view.state.doc.line(Math.floor(view.state.doc.lines / 2));
      view.dispatch({
        selection: { anchor: line.from + Math.min(20, line.length) },
        effects: CodeMirrorView.scrollIntoView(line.from, { y: 'center' }),
      });
      view.focus();
    },
    holdsTyped: (typed) =>
      view.state.doc.lineAt(view.state.selection.main.head).text.includes(typed),
  };
  await new Promise((resolve) => setTimeout(resolve, settleMs));
  return {
    firstPaint: painted - start,
    editable: view.hasFocus && view.contentDOM.contentEditable === 'true',
    ...probe.stop(),
  };
}

/** The source editor (source mode) on the same text, focused, until its first paint. */
export async function openSource() {
  close();
  const { host } = overlay('code');
  host.className = 'source-host md-source-editor';
  await frames(2);
  const start = performance.now();
  const core = new SourceEditorCore(host, { text, plainText: false });
  core.view.dom.style.height = '100%';
  core.focus();
  const painted = await afterPaint();
  editor = {
    destroy: () => core.destroy(),
    focusMiddle: () =>
      core.setCaret(Math.floor(core.view.state.doc.lines / 2), 20, { focus: true }),
    holdsTyped: (typed) =>
      core.view.state.doc.lineAt(core.view.state.selection.main.head).text.includes(typed),
  };
  return {
    editable: painted - start,
    focused: core.view.hasFocus && core.view.contentDOM.contentEditable === 'true',
  };
}

export async function focusMiddle(): Promise<void> {
  editor!.focusMiddle();
  await frames(3);
}

export function holdsTyped(typed: string): boolean {
  return editor?.holdsTyped(typed) ?? false;
}

/**
 * One paragraph in the middle of the open rich editor edited, then the text a save writes made
 * against the baseline, as the documents layer does. Also reports how much of the original the
 * written text replaced (the edited paragraph, if unchanged blocks were copied as read).
 */
export function serialiseAfterEdit() {
  const { view, baseline } = rich!;
  const doc = view.state.doc;
  const index = middleParagraph(doc);
  let pos = 0;
  for (let k = 0; k < index; k++) pos += doc.child(k).nodeSize;
  view.dispatch(view.state.tr.insertText('edited ', pos + 1));
  const t0 = performance.now();
  const written = serializeIncremental(view.state.doc, baseline, detectMarkdownStyle(text));
  const elapsed = performance.now() - t0;
  let prefix = 0;
  while (prefix < text.length && text[prefix] === written[prefix]) prefix++;
  let suffix = 0;
  while (
    suffix < text.length - prefix &&
    suffix < written.length - prefix &&
    text[text.length - 1 - suffix] === written[written.length - 1 - suffix]
  )
    suffix++;
  return {
    serialise: elapsed,
    replacedChars: text.length - prefix - suffix,
    keptEdit: written.includes('edited '),
  };
}

/** What a save of the bare CodeMirror view would write first: its whole text as one string. */
export function plainText(): number {
  const t0 = performance.now();
  const whole = plain!.state.doc.toString();
  const elapsed = performance.now() - t0;
  if (whole.length !== plain!.state.doc.length) throw new Error('CodeMirror lost text');
  return elapsed;
}
