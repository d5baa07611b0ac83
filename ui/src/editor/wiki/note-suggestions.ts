/** The note-name popup offered after `[[` in edit mode. */
import { Plugin, PluginKey, TextSelection, type EditorState } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import type { EditorContext } from '../core/feature';
import { rankLanguages } from '../blocks/code-languages';

const MAX_ENTRIES = 8;

/** The `[[` query before the caret, or null when no suggestion applies. */
export function wikiQuery(state: EditorState): { from: number; query: string } | null {
  const sel = state.selection;
  if (!sel.empty) return null;
  const $pos = sel.$from;
  const block = $pos.parent;
  if (!block.isTextblock || block.type.spec.code) return null;
  const before = block.textBetween(0, $pos.parentOffset, '\n', '\uFFFC');
  const m = /(^|[^[])\[\[([^[\]|#\n]*)$/.exec(before);
  if (!m) return null;
  const query = m[2];
  return { from: $pos.pos - query.length - 2, query };
}

export function rankNotes(names: readonly string[], query: string): string[] {
  const distinct = [...new Set(names.map((n) => n.trim()).filter(Boolean))].sort();
  return rankLanguages(query, distinct).slice(0, MAX_ENTRIES);
}

const key = new PluginKey('note-suggestions');

export function noteSuggestions(ctx: EditorContext): Plugin {
  let popup: HTMLDivElement | null = null;
  let entries: string[] = [];
  let active = 0;
  let query: { from: number; query: string } | null = null;

  const close = () => {
    popup?.remove();
    popup = null;
    entries = [];
  };
  const accept = (view: EditorView, name: string) => {
    if (!query) return;
    const to = query.from + 2 + query.query.length;
    const text = `[[${name}]]`;
    const tr = view.state.tr.insertText(text, query.from, to);
    tr.setSelection(TextSelection.create(tr.doc, query.from + text.length));
    close();
    view.dispatch(tr);
    view.focus();
  };
  const render = (view: EditorView) => {
    const names = ctx.props().noteNames?.() ?? [];
    query = ctx.mode() === 'edit' && names.length ? wikiQuery(view.state) : null;
    entries = query ? rankNotes(names, query.query) : [];
    if (!query || !entries.length) return close();
    active = Math.min(active, entries.length - 1);
    if (!popup) {
      popup = document.createElement('div');
      popup.className = 'md-wiki-popup';
      popup.setAttribute('role', 'listbox');
      popup.setAttribute('aria-label', ctx.translate('obsidian.suggestLabel'));
      (view.dom.parentElement ?? document.body).append(popup);
    }
    popup.replaceChildren(
      ...entries.map((name, i) => {
        const item = document.createElement('div');
        item.className = i === active ? 'md-wiki-item is-active' : 'md-wiki-item';
        item.setAttribute('role', 'option');
        item.textContent = name;
        item.addEventListener('mousedown', (e) => {
          e.preventDefault();
          accept(view, name);
        });
        return item;
      }),
    );
    const caret = view.coordsAtPos(view.state.selection.head);
    const host = popup.parentElement!.getBoundingClientRect();
    popup.style.left = `${caret.left - host.left}px`;
    popup.style.top = `${caret.bottom - host.top + popup.parentElement!.scrollTop + 4}px`;
  };

  return new Plugin({
    key,
    view: (view) => {
      render(view);
      return { update: (v) => render(v), destroy: close };
    },
    props: {
      handleKeyDown(view, event) {
        if (!popup || !entries.length || event.isComposing) return false;
        if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
          active = (active + (event.key === 'ArrowDown' ? 1 : entries.length - 1)) % entries.length;
          render(view);
          return true;
        }
        if (event.key === 'Enter' || event.key === 'Tab') {
          accept(view, entries[active]);
          return true;
        }
        if (event.key === 'Escape') {
          close();
          return true;
        }
        return false;
      },
    },
  });
}
