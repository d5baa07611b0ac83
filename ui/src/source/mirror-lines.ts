// Marks the source lines that mirror the rich pane's selection.
import { RangeSetBuilder, StateEffect, StateField, type Extension } from '@codemirror/state';
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from '@codemirror/view';

export interface MirrorRange {
  from: number;
  to: number;
}

/** Sets the mirrored lines (1-based, inclusive); null clears them. */
export const setMirrorLinesEffect = StateEffect.define<MirrorRange | null>();

export const mirrorLinesField = StateField.define<MirrorRange | null>({
  create: () => null,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setMirrorLinesEffect)) value = effect.value;
    return value;
  },
});

const mirrored = Decoration.line({ class: 'source-highlight' });

/** Decorations for the mirrored lines in view only: the range may span a whole large text. */
function decorate(view: EditorView): DecorationSet {
  const range = view.state.field(mirrorLinesField);
  const doc = view.state.doc;
  if (!range || range.from > range.to) return Decoration.none;
  const first = Math.max(1, Math.min(range.from, doc.lines));
  const last = Math.max(1, Math.min(range.to, doc.lines));
  const builder = new RangeSetBuilder<Decoration>();
  for (const { from, to } of view.visibleRanges) {
    const start = Math.max(first, doc.lineAt(from).number);
    const end = Math.min(last, doc.lineAt(to).number);
    for (let n = start; n <= end; n++) {
      const line = doc.line(n);
      builder.add(line.from, line.from, mirrored);
    }
  }
  return builder.finish();
}

const mirrorPlugin = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = decorate(view);
    }
    update(update: ViewUpdate) {
      const moved =
        update.startState.field(mirrorLinesField) !== update.state.field(mirrorLinesField);
      if (moved || update.docChanged || update.viewportChanged)
        this.decorations = decorate(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

export const mirrorLines: Extension = [mirrorLinesField, mirrorPlugin];
