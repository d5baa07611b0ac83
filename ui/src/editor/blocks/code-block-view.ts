/**
 * Code blocks: fence bars with language and info-string fields, the code
 * text (edited through an embedded CodeMirror once clicked), a rendered
 * preview for diagram, chart and math languages, copy and to-text actions.
 */
import { Fragment, type Node as PMNode } from 'prosemirror-model';
import { closeHistory, redo, undo } from 'prosemirror-history';
import { Selection, TextSelection } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import {
  clearSlot,
  hasCustomHighlights,
  highlightCode,
  newHighlightSlot,
  setSlotTokens,
  type PreviewRequest,
} from '../../render/previews/index';
import type { EditorNodeView } from '../views/node-view-registry';
import { CodeEditor, type ChangeReason } from './code-editor';
import { rankLanguages } from './code-languages';
import { button, el, island, lineIcon } from './dom';
import type { BlockEnv } from './env';

const MATH_LANGS = new Set(['math', 'latex', 'tex']);
const COPIED_MS = 1400;
const COPY_ICON = lineIcon(
  '<rect x="5.25" y="5.25" width="8" height="8.5" rx="1.5"/><path d="M10.75 5.25V3.5a1.25 1.25 0 0 0-1.25-1.25H3.75A1.25 1.25 0 0 0 2.5 3.5v6.75A1.25 1.25 0 0 0 3.75 11.5h1.5"/>',
);

export interface CodeBlockView extends EditorNodeView {
  /** Told after every editor update where the selection anchor lies. */
  selectionAt(anchor: number): void;
  /** Opens the code editor at `offset` of the code text. */
  openEditor(offset: number): void;
}

function requestOf(node: PMNode): PreviewRequest | null {
  const lang = (node.attrs.lang ?? '').trim();
  if (!lang) return null;
  const source = node.textContent;
  if (MATH_LANGS.has(lang.toLowerCase())) return { kind: 'math', source, display: true, lang };
  return { kind: 'code', source, display: false, lang };
}

const sameRequest = (a: PreviewRequest | null, b: PreviewRequest | null) =>
  a === b || (!!a && !!b && a.kind === b.kind && a.source === b.source && a.lang === b.lang);

/** Common prefix and suffix lengths, never splitting a surrogate pair. */
function commonEnds(a: string, b: string): [number, number] {
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) start++;
  if (start > 0 && /[\ud800-\udbff]/.test(a[start - 1] ?? '')) start--;
  let end = 0;
  while (
    end < a.length - start &&
    end < b.length - start &&
    a[a.length - 1 - end] === b[b.length - 1 - end]
  )
    end++;
  if (end > 0 && /[\udc00-\udfff]/.test(a[a.length - end] ?? '')) end--;
  return [start, end];
}

export function codeBlockView(
  env: BlockEnv,
  initial: PMNode,
  view: EditorView,
  getPos: () => number | undefined,
  commentKey: () => string,
): CodeBlockView {
  let node = initial;
  const t = env.editor.translate;
  const schema = node.type.schema;

  const dom = el('div', 'md-code-wrap');
  const openBar = island(el('div', 'md-code-fence md-code-fence-open'));
  const ticks = () => {
    const span = el('span', 'md-code-ticks');
    span.textContent = '```';
    return span;
  };
  const langInput = el('input', 'md-code-lang', {
    type: 'text',
    role: 'combobox',
    'aria-autocomplete': 'list',
    'aria-expanded': 'false',
    spellcheck: 'false',
  });
  langInput.placeholder = t('codeBlock.langPlaceholder');
  langInput.setAttribute('aria-label', langInput.placeholder);
  const metaInput = el('input', 'md-code-meta', { type: 'text', spellcheck: 'false' });
  metaInput.placeholder = t('codeBlock.metaPlaceholder');
  metaInput.setAttribute('aria-label', metaInput.placeholder);
  const menu = el('div', 'md-code-lang-menu', { role: 'listbox' });
  openBar.append(ticks(), langInput, metaInput, menu);

  const pre = el('pre', 'md-codeBlock', { spellcheck: 'false' });
  const cmHost = island(el('div', 'md-code-cm-host'));
  const closeBar = island(el('div', 'md-code-fence md-code-fence-close'));
  const toText = button('md-code-to-text', t('codeBlock.toText'), t('codeBlock.toText'));
  closeBar.append(ticks(), toText);
  const preview = island(el('div', 'md-preview'));
  const copy = island(button('md-code-copy', t('codeBlock.copy'), ''));
  const copyIcon = el('span', 'md-code-copy-icon');
  copyIcon.innerHTML = COPY_ICON;
  copy.append(copyIcon);
  dom.append(openBar, pre, cmHost, closeBar, preview, copy);

  const islands = [openBar, cmHost, closeBar, preview, copy];
  const slot = newHighlightSlot();
  let shown: PreviewRequest | null = null;
  let previewToken = 0;
  let highlightToken = 0;
  let active = false;
  let editor: CodeEditor | null = null;
  let rememberedLang = '';
  let menuItems: string[] = [];
  let menuActive = -1;
  let copiedTimer: ReturnType<typeof setTimeout> | null = null;
  let pendingOutside = false;

  const pos = () => getPos();
  const dispatchAttrs = (attrs: Record<string, unknown>) => {
    const at = pos();
    if (at === undefined) return;
    view.dispatch(view.state.tr.setNodeMarkup(at, null, { ...node.attrs, ...attrs }));
  };

  // ---- preview and highlighting ----

  const drawPreview = () => {
    const request = requestOf(node);
    if (sameRequest(shown, request)) return;
    shown = request;
    const mine = ++previewToken;
    let ok = false;
    if (request) {
      try {
        ok = env.previews().render(preview, request, () => mine === previewToken);
      } catch {
        ok = false;
      }
    } else env.previews().dispose(preview);
    if (!ok) preview.replaceChildren();
    dom.dataset.preview = ok ? 'on' : 'off';
  };

  const highlight = () => {
    if (!hasCustomHighlights()) return;
    const lang = node.attrs.lang;
    const text = node.textContent;
    const mine = ++highlightToken;
    if (!lang || !text) return clearSlot(slot);
    queueMicrotask(() => {
      void highlightCode(lang, text).then((tokens) => {
        if (mine !== highlightToken || node.textContent !== text) return;
        setSlotTokens(slot, pre, tokens ?? []);
      });
    });
  };

  const showAttrs = () => {
    dom.dataset.lang = node.attrs.lang ?? '';
    if (document.activeElement !== langInput) langInput.value = node.attrs.lang ?? '';
    if (document.activeElement !== metaInput) metaInput.value = node.attrs.meta ?? '';
  };

  // ---- language menu ----

  const renderMenu = () => {
    menu.replaceChildren(
      ...menuItems.map((name, index) => {
        const item = el('div', 'md-code-lang-item', { role: 'option' });
        item.textContent = name;
        item.classList.toggle('is-active', index === menuActive);
        item.setAttribute('aria-selected', String(index === menuActive));
        item.addEventListener('mousedown', (event) => {
          event.preventDefault();
          takeLanguage(name);
        });
        return item;
      }),
    );
    const open = menuItems.length > 0;
    menu.classList.toggle('is-open', open);
    langInput.setAttribute('aria-expanded', String(open));
  };
  const openMenu = () => {
    menuItems = rankLanguages(langInput.value);
    menuActive = -1;
    renderMenu();
  };
  const closeMenu = () => {
    menuItems = [];
    menuActive = -1;
    renderMenu();
  };
  const leaveFields = () => {
    closeMenu();
    const at = pos();
    if (at !== undefined) {
      view.dispatch(
        view.state.tr.setSelection(TextSelection.create(view.state.doc, at + 1)).scrollIntoView(),
      );
    }
    view.focus();
  };
  const takeLanguage = (name: string) => {
    langInput.value = name;
    if ((node.attrs.lang ?? '') !== name) dispatchAttrs({ lang: name || null });
    leaveFields();
  };

  langInput.addEventListener('focus', () => (rememberedLang = node.attrs.lang ?? ''));
  langInput.addEventListener('input', () => {
    const lang = langInput.value.trim();
    if ((node.attrs.lang ?? '') !== lang) dispatchAttrs({ lang: lang || null });
    openMenu();
  });
  langInput.addEventListener('blur', () => {
    closeMenu();
    langInput.value = node.attrs.lang ?? '';
  });
  langInput.addEventListener('keydown', (event) => {
    if (event.isComposing) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (!menuItems.length) openMenu();
      const n = menuItems.length;
      if (!n) return;
      menuActive = event.key === 'ArrowDown' ? (menuActive + 1) % n : (menuActive - 1 + n) % n;
      renderMenu();
    } else if ((event.key === 'Enter' || event.key === 'Tab') && menuActive >= 0) {
      event.preventDefault();
      takeLanguage(menuItems[menuActive]);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      leaveFields();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      if (menuItems.length) closeMenu();
      else {
        if ((node.attrs.lang ?? '') !== rememberedLang)
          dispatchAttrs({ lang: rememberedLang || null });
        leaveFields();
      }
    }
  });
  metaInput.addEventListener('input', () => {
    const meta = metaInput.value.trim() || null;
    if (node.attrs.meta !== meta) dispatchAttrs({ meta });
  });
  metaInput.addEventListener('blur', () => (metaInput.value = node.attrs.meta ?? ''));
  metaInput.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === 'Escape') {
      event.preventDefault();
      leaveFields();
    }
  });

  // ---- the embedded code editor ----

  const sendText = (text: string, reason: ChangeReason) => {
    const at = pos();
    if (at === undefined) return;
    const old = node.textContent;
    const next = old.includes('\r\n') ? text.replace(/\r?\n/g, '\r\n') : text;
    if (next === old) return;
    const [start, end] = commonEnds(old, next);
    const middle = next.slice(start, next.length - end);
    let tr = view.state.tr;
    if (reason !== 'input') tr = closeHistory(tr);
    tr = tr.replaceWith(
      at + 1 + start,
      at + 1 + old.length - end,
      middle ? schema.text(middle) : Fragment.empty,
    );
    tr.setSelection(TextSelection.create(tr.doc, at + 1));
    view.dispatch(tr);
  };

  const leave = (side: 'before' | 'after') => {
    const at = pos();
    deactivate();
    if (at === undefined) return view.focus();
    const target = side === 'before' ? at : at + node.nodeSize;
    const $pos = view.state.doc.resolve(target);
    view.dispatch(
      view.state.tr.setSelection(Selection.near($pos, side === 'before' ? -1 : 1)).scrollIntoView(),
    );
    view.focus();
  };

  const ensureEditor = () => {
    editor ??= new CodeEditor(cmHost, node.textContent.replace(/\r\n/g, '\n'), {
      changed: sendText,
      undo: () => undo(view.state, view.dispatch),
      redo: () => redo(view.state, view.dispatch),
      leave,
      language: () => node.attrs.lang,
      commentKey,
      noLineComment: () => env.editor.props().onCodeHint?.('noLineComment'),
      label: t('codeBlock.editorLabel'),
    });
    return editor;
  };

  const activate = (offset: number) => {
    if (!env.editable(view)) return;
    const cm = ensureEditor();
    cm.setText(node.textContent.replace(/\r\n/g, '\n'));
    dom.dataset.cm = 'on';
    cm.focus(offset);
    // A focus request that did not take effect is repeated once.
    setTimeout(() => {
      if (dom.dataset.cm === 'on' && !cm.view.hasFocus) cm.focus(offset);
    }, 80);
  };

  const deactivate = () => {
    if (!editor || dom.dataset.cm !== 'on' || editor.isComposing) return;
    dom.dataset.cm = 'off';
  };

  const offsetAt = (event: MouseEvent) => {
    const at = pos();
    const found = view.posAtCoords({ left: event.clientX, top: event.clientY });
    if (at === undefined || !found) return 0;
    return Math.max(0, Math.min(found.pos - (at + 1), node.content.size));
  };

  const openEditor = (offset: number) => {
    const at = pos();
    if (at === undefined || !env.editable(view)) return;
    const inside = Math.max(0, Math.min(offset, node.content.size));
    view.dispatch(
      view.state.tr.setSelection(TextSelection.create(view.state.doc, at + 1 + inside)),
    );
    activate(inside);
  };

  pre.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !env.editable(view)) return;
    event.preventDefault();
    const offset = offsetAt(event);
    const at = pos();
    if (at === undefined) return;
    view.dispatch(
      view.state.tr.setSelection(TextSelection.create(view.state.doc, at + 1 + offset)),
    );
    const focusLater = () => {
      document.removeEventListener('mouseup', focusLater, true);
      activate(offset);
    };
    document.addEventListener('mouseup', focusLater, true);
  });
  preview.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !env.editable(view)) return;
    event.preventDefault();
    openEditor(0);
  });
  dom.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && dom.dataset.cm === 'on' && !editor?.isComposing) {
      event.preventDefault();
      leave('after');
    }
  });

  // ---- actions ----

  toText.addEventListener('mousedown', (event) => event.preventDefault());
  toText.addEventListener('click', () => {
    const at = pos();
    if (at === undefined || !env.editable(view)) return;
    const paragraphs = node.textContent
      .split(/\r?\n/)
      .map((line) => schema.nodes.paragraph.create(null, line ? schema.text(line) : null));
    const tr = view.state.tr.replaceWith(at, at + node.nodeSize, paragraphs);
    tr.setSelection(TextSelection.create(tr.doc, at + 1));
    view.dispatch(tr.scrollIntoView());
    view.focus();
  });

  const showCopied = () => {
    copy.classList.add('is-copied');
    copy.title = t('codeBlock.copied');
    copy.setAttribute('aria-label', copy.title);
    if (copiedTimer !== null) clearTimeout(copiedTimer);
    copiedTimer = setTimeout(() => {
      copiedTimer = null;
      copy.classList.remove('is-copied');
      copy.title = t('codeBlock.copy');
      copy.setAttribute('aria-label', copy.title);
    }, COPIED_MS);
  };
  const copyByCommand = (text: string) => {
    const area = el('textarea', 'md-hidden-copy');
    area.value = text;
    area.style.cssText = 'position:fixed;left:-9999px;top:0;opacity:0';
    document.body.append(area);
    area.select();
    const ok = document.execCommand('copy');
    area.remove();
    if (ok) showCopied();
  };
  copy.addEventListener('mousedown', (event) => event.preventDefault());
  copy.addEventListener('click', () => {
    const text = node.textContent;
    const clip = navigator.clipboard;
    if (clip?.writeText) clip.writeText(text).then(showCopied, () => copyByCommand(text));
    else copyByCommand(text);
  });

  showAttrs();
  drawPreview();
  highlight();
  dom.dataset.active = 'off';
  dom.dataset.cm = 'off';

  return {
    dom,
    contentDOM: pre,
    update(next) {
      if (next.type !== node.type) return false;
      const textChanged = next.textContent !== node.textContent;
      const langChanged = next.attrs.lang !== node.attrs.lang;
      node = next;
      showAttrs();
      if (editor && (textChanged || pendingOutside)) {
        if (editor.isComposing) pendingOutside = true;
        else {
          pendingOutside = false;
          editor.setText(node.textContent.replace(/\r\n/g, '\n'));
        }
      }
      drawPreview();
      if (textChanged || langChanged) highlight();
      return true;
    },
    selectionAt(anchor) {
      const at = pos();
      const inside = at !== undefined && anchor > at && anchor < at + node.nodeSize;
      if (inside === active) return;
      active = inside;
      dom.dataset.active = inside ? 'on' : 'off';
      if (!inside) {
        deactivate();
        env.previews().refresh(preview);
      }
    },
    openEditor,
    stopEvent: (event) => islands.some((part) => part.contains(event.target as Node)),
    ignoreMutation: (mutation) => mutation.type !== 'selection' && !pre.contains(mutation.target),
    refresh() {
      shown = null;
      drawPreview();
    },
    flushPendingInput() {
      if (editor && dom.dataset.cm === 'on') sendText(editor.view.state.doc.toString(), 'compose');
    },
    destroy() {
      previewToken++;
      highlightToken++;
      if (copiedTimer !== null) clearTimeout(copiedTimer);
      clearSlot(slot);
      env.previews().dispose(preview);
      editor?.destroy();
    },
  };
}
