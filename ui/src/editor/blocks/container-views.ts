/** Views of nodes that hold editable blocks: task items, quote callouts, details. */
import type { Node as PMNode } from 'prosemirror-model';
import type { EditorView, ViewMutationRecord } from 'prosemirror-view';
import { sanitizeHtml } from '../../markdown/index';
import { calloutDisplayName, calloutIcon } from '../../render/callout-kinds';
import type { EditorNodeView } from '../views/node-view-registry';
import { el, island } from './dom';
import type { BlockEnv } from './env';

const outside = (content: HTMLElement) => (mutation: ViewMutationRecord) =>
  mutation.type !== 'selection' && !content.contains(mutation.target);

export function listItemView(
  env: BlockEnv,
  initial: PMNode,
  view: EditorView,
  getPos: () => number | undefined,
): EditorNodeView {
  let node = initial;
  const task = node.attrs.checked !== null;
  const dom = el('li', 'md-listItem');
  const content = el('div', 'md-list-content');
  let box: HTMLInputElement | null = null;
  if (task) {
    dom.classList.add('md-listItem-task');
    const label = env.editor.translate('task.toggle');
    box = el('input', 'md-task', { type: 'checkbox', 'aria-label': label, title: label });
    box.contentEditable = 'false';
    box.addEventListener('mousedown', (event) => event.stopPropagation());
    box.addEventListener('change', () => {
      const at = getPos();
      if (at === undefined || !box) return;
      view.dispatch(view.state.tr.setNodeMarkup(at, null, { ...node.attrs, checked: box.checked }));
    });
    dom.append(box);
  }
  dom.append(content);
  const draw = () => {
    dom.classList.toggle('md-listItem-aligned', !!node.attrs.aligned);
    if (box) {
      box.checked = node.attrs.checked === true;
      box.disabled = !env.editable(view);
      dom.classList.toggle('is-checked', box.checked);
    }
  };
  draw();
  return {
    dom,
    contentDOM: content,
    update(next) {
      if (next.type !== node.type || (next.attrs.checked !== null) !== task) return false;
      node = next;
      draw();
      return true;
    },
    stopEvent: (event) => event.target === box,
    ignoreMutation: outside(content),
    refresh: draw,
  };
}

export function quoteCalloutView(env: BlockEnv, initial: PMNode): EditorNodeView {
  const node = initial;
  const name = node.attrs.name || 'note';
  const dom = el('div', `md-callout md-callout-quote md-callout-${name}`);
  dom.dataset.name = name;
  const head = island(el('div', 'md-callout-head'));
  const icon = el('span', 'md-callout-icon');
  icon.innerHTML = calloutIcon(name);
  const title = el('span', 'md-callout-title');
  title.textContent = node.attrs.title || calloutDisplayName(name);
  head.append(icon, title);
  const body = el('div', 'md-callout-body');
  dom.append(head, body);
  if (node.attrs.fold !== 'none') {
    const toggle = el('span', 'md-callout-toggle', { 'aria-hidden': 'true' });
    head.append(toggle);
    dom.classList.add('is-foldable');
    const show = () => (toggle.textContent = dom.classList.contains('is-collapsed') ? '▸' : '▾');
    dom.classList.toggle('is-collapsed', node.attrs.fold === 'closed');
    show();
    head.addEventListener('mousedown', (event) => {
      event.preventDefault();
      dom.classList.toggle('is-collapsed');
      show();
    });
  }
  void env;
  return {
    dom,
    contentDOM: body,
    update: (next) =>
      next.type === node.type &&
      next.attrs.syntax === 'quote' &&
      next.attrs.name === node.attrs.name &&
      next.attrs.title === node.attrs.title &&
      next.attrs.fold === node.attrs.fold,
    stopEvent: (event) => head.contains(event.target as Node),
    ignoreMutation: outside(body),
  };
}

export function detailsView(initial: PMNode): EditorNodeView {
  const node = initial;
  const dom = el('details', 'md-details');
  dom.open = !!node.attrs.open;
  const summary = island(el('summary', 'md-details-summary'));
  const safe = sanitizeHtml(node.attrs.summary, 'inline');
  if (safe !== null) summary.innerHTML = safe;
  else summary.textContent = node.attrs.summary;
  const body = el('div', 'md-details-body');
  dom.append(summary, body);
  return {
    dom,
    contentDOM: body,
    update: (next) => next.type === node.type && next.attrs.summary === node.attrs.summary,
    stopEvent: (event) => summary.contains(event.target as Node),
    ignoreMutation: outside(body),
  };
}
