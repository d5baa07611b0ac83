import type { Mark, Node as PMNode } from 'prosemirror-model';
import { TextSelection, type EditorState, type Transaction } from 'prosemirror-state';
import { htmlImagePreview, parseMarkdownTree } from '../../markdown/index';
import { marks, nodes, schema } from '../core/schema-types';
import { beforeText } from './before-text';
import { normalizeLabel, readDefinitions, type DocumentDefinitions } from './definitions';

/** What a conversion recognised at the end of the before text. */
interface Match {
  /** Offset in the before text where the recognised text starts. */
  index: number;
  /** Builds the replacement, given the marks the text carried. */
  build(marksHere: readonly Mark[]): PMNode[];
  /** Autolinks may follow any character. */
  anywhere?: boolean;
}

interface Context {
  text: string;
  doc: PMNode;
  definitions(): DocumentDefinitions;
}

const TRIGGER = /[[<>$\\:@.]/;

const unescapeParts = (s: string) => s.replace(/\\([[\]()<>"'\\])/g, '$1');

const DESTINATION = String.raw`(<(?:\\.|[^\\>\n])*>|(?:\\.|[^\\\s()])+)`;
const TITLE = String.raw`(?:\s+("(?:\\.|[^\\"])*"|'(?:\\.|[^\\'])*'))?`;
const INLINE_IMAGE = new RegExp(
  String.raw`!\[((?:\\.|[^\\\]])*)\]\(\s*${DESTINATION}${TITLE}\s*\)$`,
);
const INLINE_LINK = new RegExp(
  String.raw`\[((?:\\.|[^\\[\]])+)\]\(\s*${DESTINATION}${TITLE}\s*\)$`,
);

function destination(raw: string): string {
  const inner = raw.startsWith('<') && raw.endsWith('>') ? raw.slice(1, -1) : raw;
  return unescapeParts(inner);
}

function title(raw: string | undefined): string | null {
  return raw ? unescapeParts(raw.slice(1, -1)) : null;
}

const text = (value: string, m: readonly Mark[]) => schema.text(value, m);

const matchers: ((c: Context) => Match | null)[] = [
  // $$x$$ and $x$
  ({ text: t }) => {
    const m = /(\$\$?)([^\s$](?:[^\n$]*[^\s$])?)\1$/.exec(t);
    if (!m) return null;
    const delimiters = m[1].length;
    return {
      index: m.index,
      build: (mk) => [
        nodes.mathInline.create(
          { value: m[2], delimiters, style: 'dollar' },
          null,
          withoutCode(mk),
        ),
      ],
    };
  },
  // \(x\)
  ({ text: t }) => {
    const m = /\\\(((?:(?!\\\))[^\n])+)\\\)$/.exec(t);
    if (!m || /^\s|\s$/.test(m[1])) return null;
    return {
      index: m.index,
      build: (mk) => [
        nodes.mathInline.create(
          { value: m[1], delimiters: 1, style: 'paren' },
          null,
          withoutCode(mk),
        ),
      ],
    };
  },
  // ![alt](src "title")
  ({ text: t }) => {
    const m = INLINE_IMAGE.exec(t);
    if (!m) return null;
    return {
      index: m.index,
      build: (mk) => [
        nodes.image.create(
          { src: destination(m[2]), alt: unescapeParts(m[1]), title: title(m[3]) },
          null,
          withoutCode(mk),
        ),
      ],
    };
  },
  // <img …>
  ({ text: t }) => {
    const found = trailingImageTag(t);
    if (!found) return null;
    const { index, tag, preview } = found;
    return {
      index,
      build: (mk) => [nodes.rawInline.create({ value: tag, preview }, null, mk)],
    };
  },
  // ![alt][id] and ![alt]
  ({ text: t, definitions }) => {
    const m = /!\[((?:\\.|[^\\\]])*)\](?:\[((?:\\.|[^\\\]])*)\])?$/.exec(t);
    if (!m) return null;
    const label = normalizeLabel(m[2] ? m[2] : m[1]);
    const def = label === '' ? undefined : definitions().links.get(label);
    if (!def) return null;
    const preview = { kind: 'image', src: def.url, alt: unescapeParts(m[1]), title: def.title };
    return {
      index: m.index,
      build: (mk) => [nodes.rawInline.create({ value: m[0], preview }, null, mk)],
    };
  },
  // [text](href "title")
  ({ text: t }) => {
    const m = INLINE_LINK.exec(t);
    if (!m || (m.index > 0 && t[m.index - 1] === '!')) return null;
    const link = marks.link.create({ href: destination(m[2]), title: title(m[3]) });
    return { index: m.index, build: (mk) => [text(unescapeParts(m[1]), link.addToSet(mk))] };
  },
  // [text][id] and [text][]
  ({ text: t, definitions }) => {
    const m = /\[((?:\\.|[^\\[\]])+)\]\[((?:\\.|[^\\\]])*)\]$/.exec(t);
    if (!m || m[1].startsWith('^') || (m.index > 0 && t[m.index - 1] === '!')) return null;
    const def = definitions().links.get(normalizeLabel(m[2] === '' ? m[1] : m[2]));
    if (!def) return null;
    const preview = { kind: 'link', href: def.url, title: def.title, text: unescapeParts(m[1]) };
    return {
      index: m.index,
      build: (mk) => [nodes.rawInline.create({ value: m[0], preview }, null, mk)],
    };
  },
  // [^label]
  ({ text: t, definitions }) => {
    const m = /\[\^([^\]\s][^\]]*)\]$/.exec(t);
    if (!m) return null;
    const position = definitions().footnotes.indexOf(normalizeLabel(m[1]));
    if (position < 0) return null;
    const preview = { kind: 'footnote', label: m[1], number: position + 1 };
    return {
      index: m.index,
      build: (mk) => [nodes.rawInline.create({ value: m[0], preview }, null, mk)],
    };
  },
  // <u>text</u>
  ({ text: t }) => {
    const m = /<u>((?:(?!<\/?u>)[^\n])*)<\/u>$/.exec(t);
    if (!m || m[1].trim() === '') return null;
    return {
      index: m.index,
      build: (mk) => [text(m[1], marks.underline.create().addToSet(mk))],
    };
  },
  autolinkMatcher,
];

function autolinkMatcher({ text: t }: Context): Match | null {
  const token = /\S+$/.exec(t);
  if (!token || !/^(?:https?:\/\/|www\.)|@/i.test(token[0].replace(/^[^\w]*/, ''))) return null;
  let tree;
  try {
    tree = parseMarkdownTree(token[0]);
  } catch {
    return null;
  }
  const para = tree.children.length === 1 ? tree.children[0] : null;
  if (!para || para.type !== 'paragraph') return null;
  const kids = para.children;
  let last = -1;
  kids.forEach((k, i) => {
    if (k.type !== 'text') last = i;
  });
  const link = kids[last];
  if (!link || link.type !== 'link' || !link.position) return null;
  const start = link.position.start.offset ?? 0;
  const end = link.position.end.offset ?? 0;
  const written = token[0].slice(start, end);
  const shown = link.children.map((c) => (c.type === 'text' ? c.value : '')).join('');
  if (written !== shown) return null;
  const tail = token[0].slice(end);
  if (/\s/.test(tail)) return null;
  const href = link.url;
  return {
    index: token.index + start,
    anywhere: true,
    build: (mk) => {
      const out = [text(written, marks.link.create({ href, title: null }).addToSet(mk))];
      if (tail) out.push(text(tail, mk));
      return out;
    },
  };
}

function withoutCode(mk: readonly Mark[]): readonly Mark[] {
  return mk.filter((m) => m.type !== marks.code);
}

/** Tries the inline conversions on Space; the transaction consumes the typed space. */
export function inlineConversionOnSpace(state: EditorState): Transaction | null {
  const before = beforeText(state);
  if (!before || !TRIGGER.test(before.text)) return null;
  const { $caret } = before;
  let definitions: DocumentDefinitions | null = null;
  const context: Context = {
    text: before.text,
    doc: state.doc,
    definitions: () => (definitions ??= readDefinitions(state.doc)),
  };
  for (const matcher of matchers) {
    const match = matcher(context);
    if (!match) continue;
    const startsClean =
      match.anywhere || match.index === 0 || /\s/.test(before.text[match.index - 1]);
    if (!startsClean) continue;
    const from = before.start + match.index;
    if (match.anywhere && state.doc.rangeHasMark(from, $caret.pos, marks.link)) continue;
    const marksHere = state.doc.resolve(Math.min(from + 1, $caret.pos)).marks();
    const built = match.build(marksHere);
    const atEnd = $caret.parentOffset === $caret.parent.content.size;
    const content = atEnd ? built : [...built, schema.text(' ', marksHere)];
    const tr = state.tr.replaceWith(from, $caret.pos, content);
    const size = content.reduce((n, node) => n + node.nodeSize, 0);
    tr.setSelection(TextSelection.create(tr.doc, from + size));
    return tr;
  }
  return null;
}

/**
 * The `<img …>` tag that ends `text`, read by the HTML tokenizer (so a ">"
 * inside a quoted attribute does not end it), with its image preview.
 */
function trailingImageTag(text: string): {
  index: number;
  tag: string;
  preview: NonNullable<ReturnType<typeof htmlImagePreview>>;
} | null {
  if (!text.endsWith('>')) return null;
  const lower = text.toLowerCase();
  for (let at = lower.lastIndexOf('<img'); at >= 0; at = lower.lastIndexOf('<img', at - 1)) {
    const tag = text.slice(at);
    const preview = htmlImagePreview(tag);
    if (preview) return { index: at, tag, preview };
    if (at === 0) break;
  }
  return null;
}
