/**
 * Inline and display formulas: drawn by the previews service, edited in a
 * source box (single line with the delimiters as affixes inline, the whole
 * source in a text area for display math).
 */
import type { Node as PMNode } from 'prosemirror-model';
import { TextSelection } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import type { PreviewRequest } from '../../render/previews/index';
import type { EditorNodeView } from '../views/node-view-registry';
import { el } from './dom';
import type { BlockEnv } from './env';
import { blockMathText, mathDelimiters, readMathSource, type MathStyle } from './math-source';
import { openSourceBox, type SourceBox } from './source-box';

function requestOf(node: PMNode): PreviewRequest {
  const block = node.type.name === 'mathBlock';
  const display = block || node.attrs.delimiters >= 2 || node.attrs.style === 'bracket';
  return { kind: 'math', source: node.attrs.value, display, lang: '' };
}

const sameRequest = (a: PreviewRequest | null, b: PreviewRequest) =>
  !!a && a.source === b.source && a.display === b.display;

export function mathView(
  env: BlockEnv,
  initial: PMNode,
  view: EditorView,
  getPos: () => number | undefined,
): EditorNodeView {
  let node = initial;
  const block = node.type.name === 'mathBlock';
  const dom: HTMLElement = el(
    block ? 'div' : 'span',
    block ? 'md-preview' : 'md-preview md-preview-inline',
  );
  dom.dataset.kind = 'math';
  dom.contentEditable = 'false';
  const target = el(block ? 'div' : 'span', 'md-math-render');
  dom.append(target);
  let shown: PreviewRequest | null = null;
  let box: SourceBox | null = null;
  let token = 0;
  const t = env.editor.translate;

  const draw = () => {
    const request = requestOf(node);
    dom.dataset.display = request.display ? 'block' : 'inline';
    if (sameRequest(shown, request)) return;
    shown = request;
    const mine = ++token;
    let ok: boolean;
    try {
      ok = env.previews().render(target, request, () => mine === token);
    } catch {
      ok = false;
    }
    dom.classList.toggle('md-preview-fallback', !ok);
    if (!ok) {
      target.textContent = request.source;
      dom.title = t('preview.fallbackHint');
    } else dom.removeAttribute('title');
  };

  const accept = (text: string, by: 'enter' | 'blur'): boolean => {
    const pos = getPos();
    if (pos === undefined) return true;
    const read = readMathSource(
      text,
      { style: node.attrs.style as MathStyle, delimiters: node.attrs.delimiters ?? 1 },
      block,
    );
    if (!read) return false;
    const attrs: Record<string, unknown> = block
      ? { ...node.attrs, value: read.value, style: read.style }
      : { ...node.attrs, value: read.value, style: read.style, delimiters: read.delimiters };
    const changed = Object.keys(attrs).some((k) => attrs[k] !== node.attrs[k]);
    let tr = view.state.tr;
    if (changed) tr = tr.setNodeMarkup(pos, null, attrs);
    if (by === 'enter') {
      const after = tr.doc.resolve(pos + node.nodeSize);
      tr = tr.setSelection(TextSelection.near(after));
    }
    if (changed || by === 'enter') view.dispatch(tr);
    if (by === 'enter') view.focus();
    return true;
  };

  const openBox = () => {
    const [open, close] = mathDelimiters(node.attrs.style, node.attrs.delimiters ?? 1);
    box = openSourceBox(dom, view, {
      multiline: block,
      className: block ? 'md-math-source md-math-source-block' : 'md-math-source',
      label: t(block ? 'math.editSourceBlock' : 'math.editSource'),
      invalidTip: () => t('math.invalidSource'),
      text: block ? blockMathText(node.attrs.value, node.attrs.style) : node.attrs.value,
      prefix: block ? undefined : open,
      suffix: block ? undefined : close,
      offer: accept,
      closed: () => (box = null),
    });
  };

  dom.addEventListener('mousedown', (event: MouseEvent) => {
    if (event.button !== 0 || !env.editable(view) || box?.contains(event.target as Node)) return;
    event.preventDefault();
    if (!box) openBox();
  });

  draw();
  return {
    dom,
    update(next) {
      if (next.type !== node.type) return false;
      node = next;
      draw();
      return true;
    },
    stopEvent: (event) => !!box?.contains(event.target as Node) || event.type === 'mousedown',
    ignoreMutation: () => true,
    refresh() {
      shown = null;
      draw();
    },
    destroy() {
      token++;
      box?.close();
      env.previews().dispose(target);
    },
  };
}
