// Mappings between the source pane and the rich pane in split layout. All
// lines are in the normalised numbering of the block index; the source pane
// counts from the body's first line, so front matter lines (`frontmatterLines`)
// are added going to the index and taken off coming back. Pure: pane geometry
// comes in as numbers.
import {
  sourcePositionToBlock,
  type BlockIndexEntry,
  type BlockPosition,
  type SourcePosition,
} from '../markdown/line-index';

export interface BlockRange {
  from: number;
  to: number;
}

export interface LineRange {
  startLine: number;
  endLine: number;
}

/** The block whose lines hold a normalised line: the last one starting at or before it. */
export function blockAtLine(entries: readonly BlockIndexEntry[], line: number): number | null {
  let found: number | null = null;
  for (let lo = 0, hi = entries.length - 1; lo <= hi;) {
    const mid = (lo + hi) >> 1;
    if (entries[mid].startLine <= line) {
      found = mid;
      lo = mid + 1;
    } else hi = mid - 1;
  }
  return found;
}

/** Where the rich editor reveals a source caret (its `revealBlockLine` arguments), or null. */
export function sourceToRichPosition(
  entries: BlockIndexEntry[],
  position: SourcePosition,
  frontmatterLines: number,
): BlockPosition | null {
  return sourcePositionToBlock(entries, {
    line: position.line + frontmatterLines,
    column: position.column,
  });
}

export interface RichCaret {
  /** The caret's normalised position (front matter included), or null. */
  caret: SourcePosition | null;
  caretBlockIndex: number | null;
}

/**
 * Where the source pane puts its caret coming from the rich editor: the rich
 * caret when its block is on screen, else the start of the first block on
 * screen; the line reduced by the front matter, at least 1.
 */
export function richToSourcePosition(
  entries: BlockIndexEntry[],
  rich: RichCaret,
  visible: BlockRange | null,
  frontmatterLines: number,
): SourcePosition | null {
  const onScreen =
    rich.caret !== null &&
    rich.caretBlockIndex !== null &&
    visible !== null &&
    rich.caretBlockIndex >= visible.from &&
    rich.caretBlockIndex <= visible.to;
  let position: SourcePosition | null = rich.caret;
  if (!onScreen && visible && entries[visible.from])
    position = { line: entries[visible.from].startLine, column: 1 };
  if (!position) return null;
  return { line: Math.max(1, position.line - frontmatterLines), column: position.column };
}

/** The rich blocks a source selection covers (its lines, 1-based in the body), or null. */
export function sourceSelectionToBlocks(
  entries: readonly BlockIndexEntry[],
  lines: LineRange,
  frontmatterLines: number,
): BlockRange | null {
  const start = blockAtLine(entries, lines.startLine + frontmatterLines);
  if (start === null) return null;
  const end = blockAtLine(entries, lines.endLine + frontmatterLines) ?? start;
  return { from: Math.min(start, end), to: Math.max(start, end) };
}

/** The source lines (1-based in the body) of a range of rich blocks, or null. */
export function richSelectionToLines(
  entries: { readonly [block: number]: BlockIndexEntry | undefined },
  blocks: BlockRange,
  frontmatterLines: number,
): LineRange | null {
  const a = entries[blocks.from];
  const b = entries[blocks.to];
  if (!a || !b) return null;
  const first = Math.min(a.startLine, b.startLine);
  const last = Math.max(a.startLine + a.lines.length - 1, b.startLine + b.lines.length - 1);
  const startLine = Math.max(1, first - frontmatterLines);
  return { startLine, endLine: Math.max(startLine, last - frontmatterLines) };
}

// ---- scrolling ----

/** One pane's scroll state. */
export interface ScrollMetrics {
  scrollTop: number;
  scrollHeight: number;
  clientHeight: number;
}

export interface SourceGeometry {
  /** Padding above the first line. */
  topPadding: number;
  /** Height of one line; 0 or unknown gives 22. */
  lineHeight: number;
}

/** A rich block's box in the rich pane's scrolled content. */
export interface BlockBox {
  top: number;
  height: number;
}

export const DEFAULT_LINE_HEIGHT = 22;

const clamp = (value: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, value));
const lineHeightOf = (g: SourceGeometry) =>
  g.lineHeight > 0 && Number.isFinite(g.lineHeight) ? g.lineHeight : DEFAULT_LINE_HEIGHT;

/** The share of its scroll range a pane is scrolled by (0 when it cannot scroll). */
export function scrollFraction(m: ScrollMetrics): number {
  const range = m.scrollHeight - m.clientHeight;
  return range > 0 ? clamp(m.scrollTop / range, 0, 1) : 0;
}

/** The scroll top of a pane for a share of its range. */
export function scrollTopAtFraction(m: ScrollMetrics, fraction: number): number {
  return Math.max(0, m.scrollHeight - m.clientHeight) * fraction;
}

/** A scroll top kept within the pane's range. */
export function clampScrollTop(m: ScrollMetrics, top: number): number {
  return clamp(top, 0, Math.max(0, m.scrollHeight - m.clientHeight));
}

/** The normalised line (fractional) at the top of the source pane. */
export function sourceTopLine(
  scrollTop: number,
  geometry: SourceGeometry,
  frontmatterLines: number,
): number {
  return (
    Math.max(1, (scrollTop - geometry.topPadding) / lineHeightOf(geometry) + 1) + frontmatterLines
  );
}

/**
 * The rich pane's scroll top that shows at its top the block holding a
 * normalised (fractional) line, and the same share of it; without such a
 * block, the same share of the rich range as `fallbackFraction`.
 */
export function richScrollTopForLine(
  entries: readonly BlockIndexEntry[],
  line: number,
  fallbackFraction: number,
  rich: ScrollMetrics,
  blockBox: (index: number) => BlockBox | null,
): number {
  const index = blockAtLine(entries, line);
  const box = index === null ? null : blockBox(index);
  if (index === null || !box)
    return clampScrollTop(rich, scrollTopAtFraction(rich, fallbackFraction));
  const entry = entries[index];
  const f = clamp((line - entry.startLine) / Math.max(1, entry.lines.length), 0, 1);
  return clampScrollTop(rich, box.top + f * box.height);
}

/**
 * The normalised (fractional) line the rich pane shows at its top: its first
 * visible block's start plus the share of the block above the view; null when
 * no block applies.
 */
export function richTopLine(
  entries: readonly BlockIndexEntry[],
  rich: ScrollMetrics,
  firstVisibleBlock: number | null,
  blockBox: (index: number) => BlockBox | null,
): number | null {
  const entry = firstVisibleBlock === null ? undefined : entries[firstVisibleBlock];
  const box = entry ? blockBox(firstVisibleBlock!) : null;
  if (!entry || !box) return null;
  const f = box.height > 0 ? clamp((rich.scrollTop - box.top) / box.height, 0, 1) : 0;
  return entry.startLine + f * Math.max(1, entry.lines.length);
}

/** The source scroll top that puts a normalised line at the top, with uniform line heights. */
export function sourceScrollTopForLine(
  line: number,
  geometry: SourceGeometry,
  frontmatterLines: number,
): number {
  return Math.max(0, geometry.topPadding + (line - frontmatterLines - 1) * lineHeightOf(geometry));
}

/** `richScrollTopForLine` for the line at the top of a source pane of uniform line height. */
export function scrollSourceToRich(
  entries: readonly BlockIndexEntry[],
  source: ScrollMetrics,
  geometry: SourceGeometry,
  rich: ScrollMetrics,
  blockBox: (index: number) => BlockBox | null,
  frontmatterLines: number,
): number {
  const line = sourceTopLine(source.scrollTop, geometry, frontmatterLines);
  return richScrollTopForLine(entries, line, scrollFraction(source), rich, blockBox);
}

/** The scroll top of a source pane of uniform line height for `richTopLine`. */
export function scrollRichToSource(
  entries: readonly BlockIndexEntry[],
  rich: ScrollMetrics,
  firstVisibleBlock: number | null,
  blockBox: (index: number) => BlockBox | null,
  source: ScrollMetrics,
  geometry: SourceGeometry,
  frontmatterLines: number,
): number {
  const line = richTopLine(entries, rich, firstVisibleBlock, blockBox);
  if (line === null)
    return clampScrollTop(source, scrollTopAtFraction(source, scrollFraction(rich)));
  return clampScrollTop(source, sourceScrollTopForLine(line, geometry, frontmatterLines));
}

/**
 * Recognises the scroll events a pane fires for a scroll the sync itself set:
 * one event within 1 pixel of the value and 250 ms of setting it is an echo.
 */
export class ScrollEcho {
  private recorded: { top: number; at: number } | null = null;

  constructor(private readonly now: () => number) {}

  /** Whether a target differs enough from the current scroll top to be applied. */
  static worthApplying(current: number, target: number): boolean {
    return Math.abs(current - target) > 0.5;
  }

  record(top: number): void {
    this.recorded = { top, at: this.now() };
  }

  /** True (once) when a scroll event at `top` is the echo of the recorded scroll. */
  isEcho(top: number): boolean {
    const r = this.recorded;
    if (!r) return false;
    if (this.now() - r.at > 250) {
      this.recorded = null;
      return false;
    }
    if (Math.abs(top - r.top) > 1) return false;
    this.recorded = null;
    return true;
  }
}
