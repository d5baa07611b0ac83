// Whole-line marks of the source pane: the lines mirroring the rich
// selection ("source-highlight") and the lines holding find hits
// ("source-find", "is-active" for the current one). Only lines in view are
// decorated, so a mark may span a whole large text.
import { RangeSetBuilder, StateEffect, StateField, type Extension } from '@codemirror/state';
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from '@codemirror/view';

export interface LineRange {
  from: number;
  to: number;
}

export interface FindLines extends LineRange {
  active: boolean;
}

interface LineMarks {
  mirror: LineRange | null;
  find: readonly FindLines[];
}

/** Sets the mirrored lines (1-based, inclusive); null clears them. */
export const setMirrorLinesEffect = StateEffect.define<LineRange | null>();
/** Sets the find line ranges (sorted, not overlapping; see `findLineRanges`). */
export const setFindLinesEffect = StateEffect.define<readonly FindLines[]>();

export const lineMarksField = StateField.define<LineMarks>({
  create: () => ({ mirror: null, find: [] }),
  update(value, tr) {
    for (const effect of tr.effects) {
      if (effect.is(setMirrorLinesEffect)) value = { ...value, mirror: effect.value };
      if (effect.is(setFindLinesEffect)) value = { ...value, find: effect.value };
    }
    return value;
  },
});

/**
 * Line ranges of find hits: each hit covers the lines from its start to its
 * last character; ranges are sorted and merged where they overlap, a merged
 * range being active when any of its hits is the active one.
 */
export function findLineRanges(
  hits: readonly { fromLine: number; toLine: number }[],
  active: number,
): FindLines[] {
  const ranges = hits
    .map((hit, index) => ({ from: hit.fromLine, to: hit.toLine, active: index === active }))
    .sort((a, b) => a.from - b.from || a.to - b.to);
  const merged: FindLines[] = [];
  for (const range of ranges) {
    const last = merged[merged.length - 1];
    if (last && range.from <= last.to) {
      last.to = Math.max(last.to, range.to);
      last.active ||= range.active;
    } else merged.push({ ...range });
  }
  return merged;
}

const lineDecorations = new Map<string, Decoration>();
function lineDecoration(classes: string): Decoration {
  let deco = lineDecorations.get(classes);
  if (!deco) lineDecorations.set(classes, (deco = Decoration.line({ class: classes })));
  return deco;
}

/** The find range holding a line, by binary search. */
function findRangeAt(ranges: readonly FindLines[], line: number): FindLines | null {
  for (let lo = 0, hi = ranges.length - 1; lo <= hi;) {
    const mid = (lo + hi) >> 1;
    if (ranges[mid].to < line) lo = mid + 1;
    else if (ranges[mid].from > line) hi = mid - 1;
    else return ranges[mid];
  }
  return null;
}

function decorate(view: EditorView): DecorationSet {
  const { mirror, find } = view.state.field(lineMarksField);
  if (!mirror && !find.length) return Decoration.none;
  const doc = view.state.doc;
  const builder = new RangeSetBuilder<Decoration>();
  let next = 1;
  for (const { from, to } of view.visibleRanges) {
    // Visible ranges may share a line; each line is decorated once.
    for (
      let n = Math.max(next, doc.lineAt(from).number), last = doc.lineAt(to).number;
      n <= last;
      n++
    ) {
      next = n + 1;
      const classes: string[] = [];
      if (mirror && n >= mirror.from && n <= mirror.to) classes.push('source-highlight');
      const hit = find.length ? findRangeAt(find, n) : null;
      if (hit) classes.push(hit.active ? 'source-find is-active' : 'source-find');
      if (classes.length)
        builder.add(doc.line(n).from, doc.line(n).from, lineDecoration(classes.join(' ')));
    }
  }
  return builder.finish();
}

const lineMarksPlugin = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = decorate(view);
    }
    update(update: ViewUpdate) {
      const changed =
        update.startState.field(lineMarksField) !== update.state.field(lineMarksField);
      if (changed || update.docChanged || update.viewportChanged)
        this.decorations = decorate(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

export const lineMarks: Extension = [lineMarksField, lineMarksPlugin];
