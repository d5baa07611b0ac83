// Keeps the two panes of the split layout in step: carried-over carets,
// mirrored selections and synchronised scrolling, through the block index of
// the rich document. The shell creates one while the split layout is shown.
import type { Node as PMNode } from 'prosemirror-model';
import {
  caretToSourcePosition,
  NormalizedLineIndex,
  type BlockIndexEntry,
  type CaretAnchor,
} from '../markdown/line-index';
import { blockSums, renewedBlockSums } from '../markdown/block-sums';
import { detectMarkdownStyle, styleKey } from '../markdown/style';
import type { MarkdownStyle } from '../markdown/types';
import {
  ScrollEcho,
  clampScrollTop,
  richScrollTopForLine,
  richSelectionToLines,
  richToSourcePosition,
  richTopLine,
  scrollFraction,
  scrollTopAtFraction,
  sourceSelectionToBlocks,
  sourceToRichPosition,
  type BlockBox,
  type ScrollMetrics,
} from './split-mappings';

/** What the sync needs of the rich editor (its handle offers all of it). */
export interface RichPane {
  getDocument(): PMNode | null;
  getCaretAnchor(): CaretAnchor | null;
  visibleBlocks(): { first: number; last: number } | null;
  selectionBlocks(): { from: number; to: number } | null;
  setMirrorBlocks(range: { from: number; to: number } | null): void;
  blockElement(index: number): HTMLElement | null;
  revealBlockLine(
    index: number,
    lineInBlock: number,
    columnInBlock: number,
    lineText: string,
    options?: { focus?: boolean },
  ): boolean;
}

/** What the sync needs of the source editor (its handle offers all of it). */
export interface SourcePane {
  switchPosition(): { line: number; column: number };
  selectionLines(): { startLine: number; endLine: number };
  setCaret(line: number, column: number, options?: { focus?: boolean }): void;
  setMirrorLines(from: number, to: number): void;
  topLine(): number;
  scrollTopForLine(line: number): number;
  scrollElement(): HTMLElement;
}

export interface SplitSyncOptions {
  rich: () => RichPane | null;
  source: () => SourcePane | null;
  /** The element that scrolls the rich pane. */
  richScroller: () => HTMLElement | null;
  /** The file text the writing style is detected from. */
  styleSource: () => string;
  /** Lines of front matter above the body. */
  frontmatterLines: () => number;
  now?: () => number;
  requestFrame?: (callback: () => void) => number;
  cancelFrame?: (handle: number) => void;
}

export interface SplitSync {
  /** The block index of the rich document now, or an empty list without one. */
  entries(): BlockIndexEntry[];
  /** Reveals the source caret (or first visible line) in the rich pane. */
  sourceToRich(options?: { focus?: boolean }): boolean;
  /** Puts the source caret where the rich caret (or first visible block) is. */
  richToSource(options?: { focus?: boolean }): boolean;
  mirrorSourceSelection(): void;
  mirrorRichSelection(): void;
  clearMirrors(): void;
  /** Aligns the rich pane with the source pane's top now (also done on every source scroll). */
  alignRichToSource(): void;
  alignSourceToRich(): void;
  dispose(): void;
}

function metrics(el: HTMLElement): ScrollMetrics {
  return { scrollTop: el.scrollTop, scrollHeight: el.scrollHeight, clientHeight: el.clientHeight };
}

export function createSplitSync(options: SplitSyncOptions): SplitSync {
  const now = options.now ?? (() => performance.now());
  const requestFrame = options.requestFrame ?? ((cb) => requestAnimationFrame(cb));
  const cancelFrame = options.cancelFrame ?? ((h) => cancelAnimationFrame(h));
  const richEcho = new ScrollEcho(now);
  const sourceEcho = new ScrollEcho(now);
  let cached: { doc: PMNode; fm: number; key: string; entries: BlockIndexEntry[] } | null = null;
  let indexer: NormalizedLineIndex | null = null;
  let indexerKey = '';
  let styled: { source: string; style: MarkdownStyle } | null = null;
  // Lines before each top-level block: renewed from the last document's where it is the same,
  // since a key press changes one block of a long document.
  let sums: { doc: PMNode; key: string; starts: Float64Array } | null = null;
  const frames = { rich: 0, source: 0 };

  /** The line index of the file's writing style (looked for in the text once per text). */
  function lineIndex(): NormalizedLineIndex {
    const source = options.styleSource();
    if (styled?.source !== source) styled = { source, style: detectMarkdownStyle(source) };
    const key = styleKey(styled.style);
    if (!indexer || indexerKey !== key) {
      indexer = new NormalizedLineIndex(styled.style);
      indexerKey = key;
    }
    return indexer;
  }

  function entries(): BlockIndexEntry[] {
    const doc = options.rich()?.getDocument();
    if (!doc) return [];
    const index = lineIndex();
    const fm = options.frontmatterLines();
    if (cached && cached.doc === doc && cached.fm === fm && cached.key === index.key)
      return cached.entries;
    cached = { doc, fm, key: index.key, entries: index.blockIndex(doc, fm) };
    return cached.entries;
  }

  /** The block index entry of top-level block `k` alone, without the whole list. */
  function entryAt(k: number): BlockIndexEntry | undefined {
    const doc = options.rich()?.getDocument();
    if (!doc || k < 0 || k >= doc.childCount) return undefined;
    const index = lineIndex();
    if (sums?.key !== index.key)
      sums = { doc, key: index.key, starts: blockSums(doc, index.linesTaken) };
    else if (sums.doc !== doc)
      sums = {
        doc,
        key: index.key,
        starts: renewedBlockSums(sums.doc, sums.starts, doc, index.linesTaken),
      };
    return index.entryOf(doc, k, 1 + options.frontmatterLines() + sums.starts[k]);
  }

  function blockBox(rich: RichPane, scroller: HTMLElement) {
    const origin = scroller.getBoundingClientRect().top - scroller.scrollTop;
    return (index: number): BlockBox | null => {
      const el = rich.blockElement(index);
      if (!el) return null;
      const rect = el.getBoundingClientRect();
      return { top: rect.top - origin, height: rect.height };
    };
  }

  function apply(el: HTMLElement, target: number, echo: ScrollEcho) {
    const clamped = clampScrollTop(metrics(el), target);
    if (!ScrollEcho.worthApplying(el.scrollTop, clamped)) return;
    el.scrollTop = clamped;
    echo.record(el.scrollTop);
  }

  function alignRichToSource() {
    const rich = options.rich();
    const source = options.source();
    const scroller = options.richScroller();
    if (!rich || !source || !scroller || !rich.getDocument()) return;
    const line = source.topLine() + options.frontmatterLines();
    const target = richScrollTopForLine(
      entries(),
      line,
      scrollFraction(metrics(source.scrollElement())),
      metrics(scroller),
      blockBox(rich, scroller),
    );
    apply(scroller, target, richEcho);
  }

  function alignSourceToRich() {
    const rich = options.rich();
    const source = options.source();
    const scroller = options.richScroller();
    if (!rich || !source || !scroller || !rich.getDocument()) return;
    const sourceEl = source.scrollElement();
    const line = richTopLine(
      entries(),
      metrics(scroller),
      rich.visibleBlocks()?.first ?? null,
      blockBox(rich, scroller),
    );
    const target =
      line === null
        ? scrollTopAtFraction(metrics(sourceEl), scrollFraction(metrics(scroller)))
        : source.scrollTopForLine(Math.max(1, line - options.frontmatterLines()));
    apply(sourceEl, target, sourceEcho);
  }

  const onSourceScroll = () => {
    const el = options.source()?.scrollElement();
    if (!el || sourceEcho.isEcho(el.scrollTop) || frames.source) return;
    frames.source = requestFrame(() => {
      frames.source = 0;
      alignRichToSource();
    });
  };
  const onRichScroll = () => {
    const el = options.richScroller();
    if (!el || richEcho.isEcho(el.scrollTop) || frames.rich) return;
    frames.rich = requestFrame(() => {
      frames.rich = 0;
      alignSourceToRich();
    });
  };

  const sourceEl = options.source()?.scrollElement() ?? null;
  const richEl = options.richScroller();
  sourceEl?.addEventListener('scroll', onSourceScroll, { passive: true });
  richEl?.addEventListener('scroll', onRichScroll, { passive: true });

  return {
    entries,
    sourceToRich(reveal = {}) {
      const rich = options.rich();
      const source = options.source();
      if (!rich || !source || !rich.getDocument()) return false;
      const target = sourceToRichPosition(
        entries(),
        source.switchPosition(),
        options.frontmatterLines(),
      );
      if (!target) return false;
      return rich.revealBlockLine(
        target.blockIndex,
        target.lineInBlock,
        target.columnInBlock,
        target.lineText,
        { focus: reveal.focus ?? false },
      );
    },
    richToSource(reveal = {}) {
      const rich = options.rich();
      const source = options.source();
      if (!rich || !source || !rich.getDocument()) return false;
      const list = entries();
      const anchor = rich.getCaretAnchor();
      const visible = rich.visibleBlocks();
      const position = richToSourcePosition(
        list,
        {
          caret: anchor ? caretToSourcePosition(anchor, list) : null,
          caretBlockIndex: anchor?.blockIndex ?? null,
        },
        visible ? { from: visible.first, to: visible.last } : null,
        options.frontmatterLines(),
      );
      if (!position) return false;
      source.setCaret(position.line, position.column, { focus: reveal.focus ?? false });
      return true;
    },
    mirrorSourceSelection() {
      const rich = options.rich();
      const source = options.source();
      if (!rich || !source || !rich.getDocument()) return;
      rich.setMirrorBlocks(
        sourceSelectionToBlocks(entries(), source.selectionLines(), options.frontmatterLines()),
      );
    },
    mirrorRichSelection() {
      const rich = options.rich();
      const source = options.source();
      if (!rich || !source || !rich.getDocument()) return;
      const blocks = rich.selectionBlocks();
      // Asked on every key press: only the entries of the selection's first and last blocks.
      const lines = blocks
        ? richSelectionToLines(
            { [blocks.from]: entryAt(blocks.from), [blocks.to]: entryAt(blocks.to) },
            blocks,
            options.frontmatterLines(),
          )
        : null;
      if (lines) source.setMirrorLines(lines.startLine, lines.endLine);
      else source.setMirrorLines(1, 0);
    },
    clearMirrors() {
      options.rich()?.setMirrorBlocks(null);
      options.source()?.setMirrorLines(1, 0);
    },
    alignRichToSource,
    alignSourceToRich,
    dispose() {
      sourceEl?.removeEventListener('scroll', onSourceScroll);
      richEl?.removeEventListener('scroll', onRichScroll);
      if (frames.rich) cancelFrame(frames.rich);
      if (frames.source) cancelFrame(frames.source);
      cached = null;
      sums = null;
    },
  };
}
