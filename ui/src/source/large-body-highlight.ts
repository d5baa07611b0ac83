// Highlighting for bodies too large for the Markdown grammar. The grammar
// parses from the top of the text, so with the caret in the middle of many
// megabytes every key would wait for parsing that never catches up; this
// colours only the lines in view, line by line, with the same colours.
import { RangeSetBuilder, type Extension } from '@codemirror/state';
import {
  Decoration,
  ViewPlugin,
  type DecorationSet,
  type EditorView,
  type ViewUpdate,
} from '@codemirror/view';
import { tags as t, type Tag } from '@lezer/highlight';
import { sourceHighlightStyle } from './source-language';

/** Above this many characters the source pane uses the line highlighter. */
export const LARGE_BODY_CHARS = 4 * 1024 * 1024;

const classOf = (tag: Tag) => sourceHighlightStyle.style([tag]) ?? '';
const mark = (tag: Tag) => Decoration.mark({ class: classOf(tag) });

const HEADING_TAGS = [t.heading1, t.heading2, t.heading3, t.heading4, t.heading5, t.heading6];
const headings = HEADING_TAGS.map(mark);
const muted = mark(t.processingInstruction);
const quote = mark(t.quote);
const list = mark(t.list);
const strong = mark(t.strong);
const emphasis = mark(t.emphasis);
const code = mark(t.monospace);
const link = mark(t.link);
const math = mark(t.special(t.string));

interface Piece {
  from: number;
  to: number;
  deco: Decoration;
}

const INLINE: [RegExp, Decoration][] = [
  [/`[^`\n]+`/g, code],
  [/\*\*[^*\n]+\*\*|__[^_\n]+__/g, strong],
  [/(?<![*\w])\*[^*\s][^*\n]*\*(?!\*)|(?<![_\w])_[^_\s][^_\n]*_(?!_)/g, emphasis],
  [/!?\[[^\]\n]*\]\([^)\n]*\)/g, link],
  [/\$[^$\n]+\$/g, math],
];

/** The pieces of one line: its block marker, then inline spans that do not overlap. */
export function linePieces(text: string, start: number): Piece[] {
  const pieces: Piece[] = [];
  const heading = /^ {0,3}(#{1,6})\s/.exec(text);
  if (heading) {
    pieces.push({ from: start, to: start + text.length, deco: headings[heading[1].length - 1] });
    return pieces;
  }
  if (/^ {0,3}(```|~~~|\$\$|:::|---\s*$|\*\*\*\s*$)/.test(text)) {
    pieces.push({ from: start, to: start + text.length, deco: muted });
    return pieces;
  }
  const quoteMark = /^ {0,3}>/.exec(text);
  if (quoteMark) pieces.push({ from: start, to: start + text.length, deco: quote });
  const marker = /^\s*([-*+]|\d{1,9}[.)])\s/.exec(text);
  if (marker) {
    const at = marker[0].indexOf(marker[1]);
    pieces.push({ from: start + at, to: start + at + marker[1].length, deco: list });
  }
  const spans: Piece[] = [];
  for (const [re, deco] of INLINE) {
    re.lastIndex = 0;
    for (let m = re.exec(text); m; m = re.exec(text)) {
      const from = start + m.index;
      const to = from + m[0].length;
      if (!spans.some((s) => s.from < to && from < s.to)) spans.push({ from, to, deco });
    }
  }
  spans.sort((a, b) => a.from - b.from);
  return [...pieces, ...spans];
}

function decorate(view: EditorView): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  const doc = view.state.doc;
  for (const { from, to } of view.visibleRanges) {
    for (let pos = from; pos <= to;) {
      const line = doc.lineAt(pos);
      // Very long lines are left plain rather than scanned on every key.
      if (line.length <= 10000) {
        const pieces = linePieces(line.text, line.from).sort((a, b) => a.from - b.from);
        for (const p of pieces) builder.add(p.from, p.to, p.deco);
      }
      pos = line.to + 1;
    }
  }
  return builder.finish();
}

export const largeBodyHighlight: Extension = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = decorate(view);
    }
    update(update: ViewUpdate) {
      if (update.docChanged || update.viewportChanged) this.decorations = decorate(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);
