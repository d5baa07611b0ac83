/**
 * Raw nodes (source the editor cannot map, written back byte for byte)
 * and images: chips by preview kind, the sanitised HTML block, the image
 * view in its node and chip forms.
 */
import type { Node as PMNode } from 'prosemirror-model';
import { TextSelection } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import { htmlBlockPreview, htmlImagePreview, sanitizeHtml } from '../../markdown/index';
import type { RawPreview } from '../../markdown/types';
import type { EditorNodeView } from '../views/node-view-registry';
import { el } from './dom';
import type { BlockEnv } from './env';
import { imageMarkdown, isReferenceImage, readImageMarkdown } from './image-source';
import { applyLinkAttributes } from './link-attributes';
import { openSourceBox, type SourceBox } from './source-box';

type Factory = (
  env: BlockEnv,
  node: PMNode,
  view: EditorView,
  getPos: () => number | undefined,
) => EditorNodeView;

const previewOf = (node: PMNode) => node.attrs.preview as RawPreview | null;

/** Chooses the view for a raw node by its preview. */
export const rawView: Factory = (env, node, view, getPos) => {
  const kind = previewOf(node)?.kind;
  if (kind === 'image') return imageView(env, node, view, getPos);
  if (kind === 'html' && node.type.name === 'rawBlock')
    return htmlBlockView(env, node, view, getPos);
  return rawChipView(env, node);
};

function chipShape(node: PMNode): string {
  const kind = previewOf(node)?.kind ?? 'none';
  return `${node.type.name}:${kind}`;
}

export function rawChipView(env: BlockEnv, initial: PMNode): EditorNodeView {
  let node = initial;
  const t = env.editor.translate;
  const shape = chipShape(node);
  const block = node.type.name === 'rawBlock';
  const preview = previewOf(node);
  const dom =
    preview?.kind === 'link'
      ? el('a', 'md-raw md-raw-link')
      : preview?.kind === 'footnote'
        ? el('sup', 'md-raw md-footnote-ref')
        : preview?.kind === 'footnote-definition'
          ? el('div', 'md-raw md-footnote')
          : el(block ? 'div' : 'span', 'md-raw');
  dom.contentEditable = 'false';

  const fill = () => {
    const p = previewOf(node);
    dom.removeAttribute('title');
    if (p?.kind === 'link') {
      dom.textContent = p.text || p.href;
      applyLinkAttributes(dom, p.href, p.title, (href) => t('preview.unopenableLink', { href }));
    } else if (p?.kind === 'footnote') {
      dom.textContent = `[${p.number ?? p.label}]`;
      dom.title = t('preview.footnote', { label: p.label });
    } else if (p?.kind === 'footnote-definition') {
      const mark = el('sup');
      mark.textContent = String(p.number ?? p.label);
      const text = el('span');
      text.textContent = p.text;
      dom.replaceChildren(mark, text);
      dom.title = t('preview.footnote', { label: p.label });
    } else {
      dom.textContent = node.attrs.value;
      dom.title = t('preview.rawHint');
    }
  };
  fill();
  return {
    dom,
    update(next) {
      if (next.type !== node.type || chipShape(next) !== shape) return false;
      node = next;
      fill();
      return true;
    },
    ignoreMutation: () => true,
  };
}

export function htmlBlockView(
  env: BlockEnv,
  initial: PMNode,
  view: EditorView,
  getPos: () => number | undefined,
): EditorNodeView {
  let node = initial;
  const t = env.editor.translate;
  const dom = el('div', 'md-html-block');
  dom.contentEditable = 'false';
  const body = el('div', 'md-html-body');
  dom.append(body);
  let box: SourceBox | null = null;
  let shownValue: string | null = null;

  const draw = () => {
    if (shownValue === node.attrs.value) return;
    shownValue = node.attrs.value;
    const p = previewOf(node);
    const safe =
      p?.kind === 'html' ? sanitizeHtml(p.html, 'block', { allowModelViewer: false }) : null;
    if (safe === null) {
      dom.classList.add('md-raw');
      body.textContent = node.attrs.value;
      dom.title = t('preview.rawHint');
      return;
    }
    dom.classList.remove('md-raw');
    body.innerHTML = safe;
    dom.title = t('preview.htmlHint');
    for (const img of body.querySelectorAll('img')) {
      img.setAttribute('referrerpolicy', 'no-referrer');
      const source = img.getAttribute('src') ?? '';
      env.imageSrc(img, source, (url) => img.setAttribute('src', url));
    }
  };

  const accept = (text: string) => {
    const trimmed = text.trim();
    if (!trimmed) return false;
    const preview = htmlImagePreview(trimmed) ?? htmlBlockPreview(trimmed);
    if (!preview) return false;
    const at = getPos();
    if (at === undefined || text === node.attrs.value) return true;
    view.dispatch(view.state.tr.setNodeMarkup(at, null, { ...node.attrs, value: text, preview }));
    return true;
  };

  dom.addEventListener('click', (event) => {
    const link = (event.target as Element).closest?.('a');
    if (link && !(event.ctrlKey || event.metaKey)) event.preventDefault();
  });
  dom.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || event.ctrlKey || event.metaKey || !env.editable(view)) return;
    if (box?.contains(event.target as Node)) return;
    event.preventDefault();
    box ??= openSourceBox(dom, view, {
      multiline: true,
      className: 'md-html-source',
      label: t('html.editSource'),
      invalidTip: () => t('html.invalidSource'),
      text: node.attrs.value,
      offer: accept,
      closed: () => (box = null),
    });
  });

  draw();
  return {
    dom,
    update(next) {
      if (next.type !== node.type || previewOf(next)?.kind !== 'html') return false;
      node = next;
      draw();
      return true;
    },
    stopEvent: (event) => !!box?.contains(event.target as Node) || event.type === 'mousedown',
    ignoreMutation: () => true,
    refresh() {
      shownValue = null;
      draw();
    },
    destroy: () => box?.close(),
  };
}

export function imageView(
  env: BlockEnv,
  initial: PMNode,
  view: EditorView,
  getPos: () => number | undefined,
): EditorNodeView {
  let node = initial;
  const t = env.editor.translate;
  const chip = node.type.name !== 'image';
  const dom = el(
    'span',
    chip ? `md-image-wrap md-raw-image-wrap md-${node.type.name}` : 'md-image-wrap',
  );
  if (chip) dom.contentEditable = 'false';
  const img = el('img', chip ? 'md-raw md-raw-image' : 'md-image', {
    referrerpolicy: 'no-referrer',
  });
  dom.append(img);
  if (chip && node.type.name === 'rawBlock') dom.setAttribute('data-alone', '');
  let box: SourceBox | null = null;

  const source = () => {
    if (!chip) return { src: node.attrs.src, alt: node.attrs.alt, title: node.attrs.title };
    const p = previewOf(node);
    return p?.kind === 'image' ? p : { src: '', alt: '', title: null };
  };
  const draw = () => {
    const { src, alt, title } = source();
    img.alt = alt;
    if (title) img.title = title;
    else img.removeAttribute('title');
    img.dataset.src = src;
    env.imageSrc(img, src, (url) => img.setAttribute('src', url));
  };

  const accept = (text: string) => {
    const trimmed = text.trim();
    if (!trimmed) return false;
    const at = getPos();
    if (at === undefined) return true;
    if (!chip) {
      const read = readImageMarkdown(trimmed);
      if (!read) return false;
      if (
        read.src === node.attrs.src &&
        read.alt === node.attrs.alt &&
        read.title === node.attrs.title
      )
        return true;
      view.dispatch(view.state.tr.setNodeMarkup(at, null, { ...node.attrs, ...read }));
      return true;
    }
    if (trimmed === node.attrs.value.trim()) return true;
    const read = readImageMarkdown(trimmed);
    const schema = node.type.schema;
    if (read) {
      const image = schema.nodes.image.create(read, null, node.marks);
      const replacement =
        node.type.name === 'rawBlock' ? schema.nodes.paragraph.create(null, image) : image;
      view.dispatch(view.state.tr.replaceWith(at, at + node.nodeSize, replacement));
      return true;
    }
    const tag = htmlImagePreview(trimmed);
    if (tag) {
      view.dispatch(
        view.state.tr.setNodeMarkup(at, null, { ...node.attrs, value: trimmed, preview: tag }),
      );
      return true;
    }
    return false;
  };

  dom.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !env.editable(view) || box?.contains(event.target as Node)) return;
    event.preventDefault();
    box ??= openSourceBox(dom, view, {
      multiline: false,
      className: 'md-image-source',
      label: t('image.editSource'),
      invalidTip: (text) =>
        t(isReferenceImage(text) ? 'image.invalidReference' : 'image.invalidSource'),
      text: chip ? node.attrs.value : imageMarkdown(source()),
      offer: (text, by) => {
        const ok = accept(text);
        if (ok && by === 'enter') {
          const at = getPos();
          if (at !== undefined) {
            const after = Math.min(at + node.nodeSize, view.state.doc.content.size);
            view.dispatch(
              view.state.tr.setSelection(TextSelection.near(view.state.doc.resolve(after))),
            );
          }
          view.focus();
        }
        return ok;
      },
      closed: () => (box = null),
    });
  });

  draw();
  return {
    dom,
    update(next) {
      if (next.type !== node.type || (chip && previewOf(next)?.kind !== 'image')) return false;
      node = next;
      draw();
      return true;
    },
    stopEvent: (event) => !!box?.contains(event.target as Node) || event.type === 'mousedown',
    ignoreMutation: () => true,
    destroy: () => box?.close(),
  };
}
