/**
 * The small box in which math, image and HTML views edit their source:
 * Enter (Ctrl/Cmd+Enter when multi-line) offers the text, Escape cancels,
 * leaving the box offers it and closes regardless.
 */
import type { EditorView } from 'prosemirror-view';
import { el } from './dom';

export interface SourceBoxOptions {
  multiline: boolean;
  className: string;
  label: string;
  /** Tooltip for text that was refused; may depend on the text. */
  invalidTip: (text: string) => string;
  text: string;
  prefix?: string;
  suffix?: string;
  /** Offers the whole text (affixes included); true when the view took it. */
  offer(text: string, by: 'enter' | 'blur'): boolean;
  /** Called once the box is gone. */
  closed?(): void;
}

export interface SourceBox {
  readonly element: HTMLElement;
  contains(node: Node | null): boolean;
  close(): void;
}

export function openSourceBox(
  host: HTMLElement,
  view: EditorView,
  options: SourceBoxOptions,
): SourceBox {
  const wrap = el('span', 'md-source-box');
  wrap.contentEditable = 'false';
  const input = options.multiline
    ? el('textarea', options.className)
    : el('input', options.className, { type: 'text' });
  input.setAttribute('aria-label', options.label);
  input.title = options.label;
  input.spellcheck = false;
  input.value = options.text;
  if (input instanceof HTMLTextAreaElement) {
    input.rows = Math.min(12, Math.max(2, options.text.split('\n').length));
  }
  const affix = (text: string) => {
    const span = el('span', 'md-source-affix');
    span.textContent = text;
    return span;
  };
  if (options.prefix) wrap.append(affix(options.prefix));
  wrap.append(input);
  if (options.suffix) wrap.append(affix(options.suffix));
  const sized = !!(options.prefix || options.suffix);
  const resize = () => {
    if (sized && input instanceof HTMLInputElement)
      input.size = Math.min(60, Math.max(2, input.value.length + 1));
  };
  resize();

  let open = true;
  const full = () => (options.prefix ?? '') + input.value + (options.suffix ?? '');
  const close = (refocus: boolean) => {
    if (!open) return;
    open = false;
    wrap.remove();
    host.removeAttribute('data-source');
    options.closed?.();
    if (refocus) view.focus();
  };
  let offering = false;
  const offer = (by: 'enter' | 'blur') => {
    const text = full();
    offering = true;
    let taken: boolean;
    try {
      taken = options.offer(text, by);
    } finally {
      offering = false;
    }
    if (taken) return true;
    input.classList.add('is-invalid');
    input.title = options.invalidTip(text);
    return false;
  };

  input.addEventListener('input', () => {
    input.classList.remove('is-invalid');
    input.title = options.label;
    resize();
  });
  input.addEventListener('keydown', (event) => {
    const e = event as KeyboardEvent;
    if (e.isComposing || e.keyCode === 229) return;
    e.stopPropagation();
    if (e.key === 'Escape') {
      e.preventDefault();
      close(true);
    } else if (e.key === 'Enter' && (!options.multiline || e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      if (offer('enter')) close(false);
    }
  });
  input.addEventListener('blur', () => {
    if (!open || offering || !wrap.isConnected) return;
    offer('blur');
    close(false);
  });

  host.setAttribute('data-source', 'on');
  host.append(wrap);
  input.focus();
  const end = input.value.length;
  input.setSelectionRange(end, end);
  return {
    element: wrap,
    contains: (node) => !!node && wrap.contains(node),
    close: () => close(false),
  };
}
