/**
 * Code colours for pages without the CSS custom highlight facility: inline
 * decorations from cached tokens; blocks not yet highlighted are started
 * (each language/text pair once) and decorated when their result arrives.
 */
import { Plugin, PluginKey } from 'prosemirror-state';
import { Decoration, DecorationSet, type EditorView } from 'prosemirror-view';
import type { Node as PMNode } from 'prosemirror-model';
import { cachedHighlight, highlightCode } from '../../render/previews/index';
import type { CompositionTracker } from '../input/composition';

const refresh = new PluginKey('code-highlight-fallback');
const STARTED_LIMIT = 512;

export function codeHighlightFallback(composition: CompositionTracker): Plugin {
  const started = new Set<string>();
  let view: EditorView | null = null;
  let asked = false;

  const ask = () => {
    if (asked) return;
    asked = true;
    queueMicrotask(() => {
      asked = false;
      if (!view) return;
      // During a composition the next document change rebuilds the colours anyway.
      if (composition.composing) return;
      view.dispatch(view.state.tr.setMeta(refresh, true));
    });
  };

  const build = (doc: PMNode) => {
    const decorations: Decoration[] = [];
    doc.descendants((node, pos) => {
      if (node.type.name !== 'codeBlock') return true;
      const lang = node.attrs.lang;
      const text = node.textContent;
      if (!lang || !text) return false;
      const tokens = cachedHighlight(lang, text);
      if (tokens) {
        for (const t of tokens)
          decorations.push(
            Decoration.inline(pos + 1 + t.from, pos + 1 + t.to, { class: `md-hl-${t.kind}` }),
          );
      } else {
        const key = `${lang}\u0000${text}`;
        if (!started.has(key)) {
          if (started.size >= STARTED_LIMIT) started.clear();
          started.add(key);
          void highlightCode(lang, text).then((result) => result && ask());
        }
      }
      return false;
    });
    return DecorationSet.create(doc, decorations);
  };

  return new Plugin({
    state: {
      init: (_c, state) => build(state.doc),
      apply: (tr, set, _old, state) =>
        tr.docChanged || tr.getMeta(refresh) ? build(state.doc) : set,
    },
    props: {
      decorations(state) {
        return this.getState(state);
      },
    },
    view(v) {
      view = v;
      return { destroy: () => (view = null) };
    },
  });
}
