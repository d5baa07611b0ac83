// The parts of the document dialect that the Markdown grammar does not know
// on its own, for highlighting in the source pane: front matter, math,
// directives, callout markers, footnotes and single-tilde strikethrough.
// Recognition is deliberately loose: it colours text and never changes it.
import { tags as t, styleTags } from '@lezer/highlight';
import type {
  BlockContext,
  DelimiterType,
  InlineContext,
  Line,
  MarkdownConfig,
} from '@lezer/markdown';

const DOLLAR = 36;
const COLON = 58;
const BRACKET = 91;
const TILDE = 126;
const BACKSLASH = 92;

/** Whether a line still belongs to the containers (quotes, list items) the block started in. */
function stillInside(cx: BlockContext, line: Line): boolean {
  // The number of containers the line continues; not in the typed interface.
  return (line as unknown as { depth: number }).depth >= cx.depth;
}

/** A fenced region of whole lines: the first and last line are marks, the rest content. */
function parseFenced(
  cx: BlockContext,
  line: Line,
  names: { block: string; mark: string },
  closes: (text: string) => boolean,
  closesOnFirstLine: boolean,
): boolean {
  const from = cx.lineStart + line.pos;
  const lineEnd = cx.lineStart + line.text.length;
  if (closesOnFirstLine) {
    const fence = 2;
    cx.addElement(
      cx.elt(names.block, from, lineEnd, [
        cx.elt(names.mark, from, from + fence),
        cx.elt(names.mark, lineEnd - fence, lineEnd),
      ]),
    );
    cx.nextLine();
    return true;
  }
  const marks = [cx.elt(names.mark, from, lineEnd)];
  {
    while (cx.nextLine() && stillInside(cx, line)) {
      const text = line.text.slice(line.pos);
      if (closes(text)) {
        marks.push(cx.elt(names.mark, cx.lineStart + line.pos, cx.lineStart + line.text.length));
        cx.nextLine();
        cx.addElement(cx.elt(names.block, from, cx.prevLineEnd(), marks));
        return true;
      }
    }
  }
  cx.addElement(cx.elt(names.block, from, cx.prevLineEnd(), marks));
  return true;
}

/** `---` / `+++` front matter at the very top of the text. */
const FrontMatter: MarkdownConfig = {
  defineNodes: [
    { name: 'FrontMatter', block: true, style: t.meta },
    { name: 'FrontMatterMark', style: t.processingInstruction },
  ],
  parseBlock: [
    {
      name: 'FrontMatter',
      before: 'HorizontalRule',
      parse(cx, line) {
        if (cx.lineStart !== 0) return false;
        const fence = line.text.replace(/^\uFEFF/, '').trimEnd();
        if (fence !== '---' && fence !== '+++') return false;
        return parseFenced(
          cx,
          line,
          { block: 'FrontMatter', mark: 'FrontMatterMark' },
          (text) => text.trimEnd() === fence || (fence === '---' && text.trimEnd() === '...'),
          false,
        );
      },
    },
  ],
};

/** `$$` display formulas and `$…$` inline formulas. */
const MathSyntax: MarkdownConfig = {
  defineNodes: [
    { name: 'MathBlock', block: true, style: t.special(t.string) },
    { name: 'MathMark', style: t.processingInstruction },
    { name: 'InlineMath', style: t.special(t.string) },
  ],
  parseBlock: [
    {
      name: 'MathBlock',
      before: 'FencedCode',
      endLeaf: (_cx, line) => line.text.startsWith('$$', line.pos),
      parse(cx, line) {
        const text = line.text.slice(line.pos);
        if (!text.startsWith('$$')) return false;
        const rest = text.slice(2).trimEnd();
        return parseFenced(
          cx,
          line,
          { block: 'MathBlock', mark: 'MathMark' },
          (next) => next.trimEnd().endsWith('$$'),
          rest.length >= 2 && rest.endsWith('$$'),
        );
      },
    },
  ],
  parseInline: [
    {
      name: 'InlineMath',
      before: 'Escape',
      parse(cx: InlineContext, next: number, pos: number) {
        if (next !== DOLLAR || (pos > cx.offset && cx.char(pos - 1) === BACKSLASH)) return -1;
        let size = 1;
        while (cx.char(pos + size) === DOLLAR) size++;
        if (size > 2) return -1;
        for (let at = pos + size; at < cx.end; at++) {
          const c = cx.char(at);
          if (c === BACKSLASH) at++;
          else if (c === DOLLAR) {
            let run = 1;
            while (cx.char(at + run) === DOLLAR) run++;
            if (run === size && at > pos + size)
              return cx.addElement(
                cx.elt('InlineMath', pos, at + size, [
                  cx.elt('MathMark', pos, pos + size),
                  cx.elt('MathMark', at, at + size),
                ]),
              );
            at += run - 1;
          }
        }
        return -1;
      },
    },
  ],
};

const DIRECTIVE_NAME = /^[A-Za-z][\w-]*/;

/** `:::name` container fences, `::name` leaf lines and `:name[…]` / `:name{…}` in text. */
const Directives: MarkdownConfig = {
  defineNodes: [
    { name: 'DirectiveFence', block: true, style: t.processingInstruction },
    { name: 'DirectiveLeaf', block: true, style: t.processingInstruction },
    { name: 'DirectiveName', style: t.keyword },
  ],
  parseBlock: [
    {
      name: 'DirectiveFence',
      before: 'FencedCode',
      endLeaf: (_cx, line) => /^:{3,}/.test(line.text.slice(line.pos)),
      parse(cx, line) {
        const text = line.text.slice(line.pos);
        const m = /^(:{3,})\s*([A-Za-z][\w-]*)?/.exec(text);
        if (!m) return false;
        if (!m[2] && text.trimEnd() !== m[1]) return false;
        const from = cx.lineStart + line.pos;
        const children = m[2]
          ? [cx.elt('DirectiveName', from + m[0].length - m[2].length, from + m[0].length)]
          : [];
        cx.addElement(cx.elt('DirectiveFence', from, cx.lineStart + line.text.length, children));
        cx.nextLine();
        return true;
      },
    },
    {
      name: 'DirectiveLeaf',
      before: 'FencedCode',
      parse(cx, line) {
        const text = line.text.slice(line.pos);
        const m = /^::([A-Za-z][\w-]*)/.exec(text);
        if (!m || text[m[0].length] === ':') return false;
        const from = cx.lineStart + line.pos;
        cx.addElement(
          cx.elt('DirectiveLeaf', from, cx.lineStart + line.text.length, [
            cx.elt('DirectiveName', from, from + m[0].length),
          ]),
        );
        cx.nextLine();
        return true;
      },
    },
  ],
  parseInline: [
    {
      name: 'TextDirective',
      before: 'Emphasis',
      parse(cx, next, pos) {
        if (next !== COLON || cx.char(pos + 1) === COLON) return -1;
        if (pos > cx.offset && cx.char(pos - 1) === COLON) return -1;
        const name = DIRECTIVE_NAME.exec(cx.slice(pos + 1, Math.min(cx.end, pos + 64)));
        if (!name) return -1;
        const after = cx.char(pos + 1 + name[0].length);
        if (after !== BRACKET && after !== 123 /* { */) return -1;
        return cx.addElement(cx.elt('DirectiveName', pos, pos + 1 + name[0].length));
      },
    },
  ],
};

/** `[!NOTE]` at the start of a paragraph (the first line of a callout quote). */
const CalloutMarker: MarkdownConfig = {
  defineNodes: [{ name: 'CalloutMarker', style: t.atom }],
  parseInline: [
    {
      name: 'CalloutMarker',
      before: 'Link',
      parse(cx, next, pos) {
        if (next !== BRACKET || pos !== cx.offset || cx.char(pos + 1) !== 33 /* ! */) return -1;
        const m = /^\[![A-Za-z][\w-]*\][+-]?/.exec(cx.slice(pos, Math.min(cx.end, pos + 40)));
        return m ? cx.addElement(cx.elt('CalloutMarker', pos, pos + m[0].length)) : -1;
      },
    },
  ],
};

/** `[^label]` footnote references (definitions read as link references already). */
const Footnotes: MarkdownConfig = {
  defineNodes: [{ name: 'FootnoteReference', style: t.labelName }],
  parseInline: [
    {
      name: 'FootnoteReference',
      before: 'Link',
      parse(cx, next, pos) {
        if (next !== BRACKET || cx.char(pos + 1) !== 94 /* ^ */) return -1;
        const m = /^\[\^[^\]\s]+\]/.exec(cx.slice(pos, Math.min(cx.end, pos + 200)));
        if (!m || cx.char(pos + m[0].length) === COLON) return -1;
        return cx.addElement(cx.elt('FootnoteReference', pos, pos + m[0].length));
      },
    },
  ],
};

const SingleTilde: DelimiterType = { resolve: 'Strikethrough', mark: 'StrikethroughMark' };

/** `~text~`, which the document dialect reads as strikethrough too. */
const SingleTildeStrikethrough: MarkdownConfig = {
  parseInline: [
    {
      name: 'SingleTildeStrikethrough',
      after: 'Emphasis',
      parse(cx, next, pos) {
        if (next !== TILDE || cx.char(pos + 1) === TILDE || cx.char(pos - 1) === TILDE) return -1;
        const before = cx.slice(pos - 1, pos);
        const after = cx.slice(pos + 1, pos + 2);
        const spaceBefore = /\s|^$/.test(before);
        const spaceAfter = /\s|^$/.test(after);
        return cx.addDelimiter(SingleTilde, pos, pos + 1, !spaceAfter, !spaceBefore);
      },
    },
  ],
};

/** List markers read as part of the text, not as muted markup. */
const ListMarkers: MarkdownConfig = {
  props: [styleTags({ ListMark: t.list })],
};

export const dialectExtensions: MarkdownConfig[] = [
  FrontMatter,
  MathSyntax,
  Directives,
  CalloutMarker,
  Footnotes,
  SingleTildeStrikethrough,
  ListMarkers,
];
