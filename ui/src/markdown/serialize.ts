// Writer tree to Markdown text with mdast-util-to-markdown, plus the writers of the dialect's own nodes.
import type { Node as PMNode } from 'prosemirror-model';
import type { ListItem, Parents, PhrasingContent, Root, RootContent, Text } from 'mdast';
import { toMarkdown, type Handle, type Options, type State } from 'mdast-util-to-markdown';
import { gfmToMarkdown } from 'mdast-util-gfm';
import { mathToMarkdown } from 'mdast-util-math';
import type { InlineMath, Math } from 'mdast-util-math';
import { blockToTree, documentToTree } from './to-tree';
import { styleKey } from './style';
import { sectionDefinitionSources } from './lazy-sections';
import { runParts } from './section-runs';
import type {
  AlignedTextNode,
  CalloutNode,
  DetailsBlockNode,
  MarkdownStyle,
  QuoteCalloutNode,
  RawNode,
} from './types';

type PeekHandle = Handle & { peek?: (node: never) => string };

const dollarMath = mathToMarkdown({ singleDollarTextMath: true }).handlers!.math as Handle;

const raw: Handle = (node: RawNode) => node.value;
(raw as PeekHandle).peek = (node: RawNode) => node.value.charAt(0);

const hardBreak: Handle = (node: { hardBreakStyle?: string }) =>
  node.hardBreakStyle === 'backslash' ? '\\\n' : '  \n';

const inlineMath: Handle = (node: InlineMath, _parent, state: State) => {
  if (node.mathStyle === 'paren') return `\\(${node.value}\\)`;
  if (node.mathStyle === 'bracket') return `\\[${node.value}\\]`;
  let value = node.value || '';
  let size = Math.max(1, node.delimiters ?? 1);
  while (new RegExp(`(^|[^$])\\$\{${size}}([^$]|$)`).test(value)) size++;
  if (
    /[^ \r\n]/.test(value) &&
    ((/^[ \r\n]/.test(value) && /[ \r\n]$/.test(value)) || /^\$|\$$/.test(value))
  ) {
    value = ` ${value} `;
  }
  // A line break followed by block syntax would start a block: make it a space (same meaning in math).
  for (const pattern of state.unsafe) {
    if (!pattern.atBreak) continue;
    const expression = state.compilePattern(pattern);
    let match: RegExpExecArray | null;
    while ((match = expression.exec(value))) {
      let position = match.index;
      if (value.charCodeAt(position) === 10 && value.charCodeAt(position - 1) === 13) position--;
      value = value.slice(0, position) + ' ' + value.slice(match.index + 1);
    }
  }
  const fence = '$'.repeat(size);
  return fence + value + fence;
};
(inlineMath as PeekHandle).peek = (node: InlineMath) =>
  node.mathStyle === 'paren' || node.mathStyle === 'bracket' ? '\\' : '$';

const math: Handle = (node: Math, parent, state, info) =>
  node.mathStyle === 'bracket'
    ? `\\[${node.value}\\]`
    : dollarMath({ ...node, meta: null }, parent, state, info);

const callout: Handle = (node: CalloutNode, _parent, state, info) => {
  const open = node.open || ':::info';
  const close = node.close || ':::';
  const content = state.containerFlow(node as unknown as Parents as never, info);
  return content ? `${open}\n${content}\n${close}` : `${open}\n${close}`;
};

const quoteCallout: Handle = (node: QuoteCalloutNode, _parent, state, info) => {
  const head = `> ${node.open || '[!NOTE]'}`;
  const content = state.containerFlow(node as unknown as Parents as never, info);
  if (!content) return head;
  return [head, ...content.split('\n').map((line) => (line === '' ? '>' : `> ${line}`))].join('\n');
};

const detailsBlock: Handle = (node: DetailsBlockNode, _parent, state, info) => {
  const head = node.head || '<details>';
  const close = node.close || '</details>';
  const content = state.containerFlow(node as unknown as Parents as never, info);
  return content ? `${head}\n\n${content}\n\n${close}` : `${head}\n\n${close}`;
};

function itemNumber(parent: Parents | undefined, node: unknown): number {
  const list = parent as Extract<RootContent, { type: 'list' }> | undefined;
  const start = typeof list?.start === 'number' && list.start > -1 ? list.start : 1;
  let before = 0;
  for (const sibling of (list?.children ?? []) as unknown[]) {
    if (sibling === node) break;
    if ((sibling as { type: string }).type === 'listItem') before++;
  }
  return start + before;
}

const listItem: Handle = (node: ListItem, parent, state, info) => {
  let bullet = state.bulletCurrent || state.options.bullet || '*';
  const list = parent as Extract<RootContent, { type: 'list' }> | undefined;
  if (list?.type === 'list' && list.ordered) bullet = itemNumber(parent, node) + bullet;
  const size = bullet.length + 1;
  // The task check box is written by the GFM paragraph writer of the item's first paragraph.
  const tracker = state.createTracker(info);
  tracker.move(bullet + ' ');
  tracker.shift(size);
  const exit = state.enter('listItem');
  const value = state.indentLines(
    state.containerFlow(node, tracker.current()),
    (line, index, blank) => {
      if (index) return (blank ? '' : ' '.repeat(size)) + line;
      return (blank ? bullet : bullet + ' ') + line;
    },
  );
  exit();
  return value;
};

const alignedText: Handle = (node: AlignedTextNode, parent, state, info) => {
  const list = parent as Extract<RootContent, { type: 'list' }> | undefined;
  let width = 2;
  if (list?.type === 'list' && list.ordered) {
    const number = Math.max(
      itemNumber(parent, node) - 1,
      typeof list.start === 'number' ? list.start : 1,
    );
    width = String(number).length + 2;
  }
  const content = state.containerFlow(node as unknown as Parents as never, info);
  return state.indentLines(
    content,
    (line, _index, blank) => (blank ? '' : ' '.repeat(width)) + line,
  );
};

// ---- Wiki links ----

// Labels (normalised) of the link reference definitions of the document being written: `[[Note]]` is
// written without escapes unless `[Note]` would then be a reference to one of them.
let definedLabels: ReadonlySet<string> = new Set();
let definitionsKey = '';

/** Normalises a reference label as the parser matches them. */
export function labelKey(label: string): string {
  return label
    .replace(/[\t\n\r ]+/g, ' ')
    .trim()
    .toLowerCase()
    .toUpperCase();
}

/** Runs `write` with the definitions of the document it writes; results of `blockMarkdown` are cached
 *  per set of definitions. */
export function withDefinitions<T>(labels: ReadonlySet<string>, write: () => T): T {
  const saved = [definedLabels, definitionsKey] as const;
  definedLabels = labels;
  definitionsKey = labels.size ? '#' + [...labels].sort().join('\u0000') : '';
  try {
    return write();
  } finally {
    [definedLabels, definitionsKey] = saved;
  }
}

// `\[\[label]]` (and `\!\[\[label]]`) as the escaping writes a wiki link.
// Not after `]` (it would be the label of a full reference), not before `(`, `[` or `:`.
const ESCAPED_WIKI = /(?<![\]\\])(\\?!)?\\\[\\\[((?:[^[\]\n\\]|\\[^\n])+?)\]\](?![([:])/g;

function unescapeWikiLinks(written: string, before: string, after: string): string {
  if (!written.includes('\\[\\[')) return written;
  // What stands around the text node counts for its first and last wiki link.
  const next = after.charAt(0);
  const tail = next === '(' || next === '[' || next === ':' ? next : '';
  const lead = before.endsWith(']') ? ']' : '';
  const replaced = (lead + written + tail).replace(
    ESCAPED_WIKI,
    (whole, bang: string | undefined, inner: string) => {
      const label = inner.replace(/\\([!-/:-@[-`{-~])/g, '$1');
      if (definedLabels.has(labelKey(label))) return whole;
      return `${bang ? '!' : ''}[[${inner}]]`;
    },
  );
  // The look-around never takes the characters around.
  return replaced.slice(lead.length, tail ? -tail.length : undefined);
}

// `\[ … \]` and `\( … \)` in text read back as math: when the writer escaped a closing bracket or
// parenthesis, opening ones are written as character references instead.
function defeatBracketMath(written: string): string {
  // Escapes are backslash runs of odd length before the character.
  const escaped = (char: string) =>
    [...written.matchAll(new RegExp(`(\\\\+)\\${char}`, 'g'))].some((m) => m[1].length % 2 === 1);
  let out = written;
  for (const [open, close, reference] of [
    ['[', ']', '&#x5B;'],
    ['(', ')', '&#x28;'],
  ]) {
    if (!escaped(close)) continue;
    out = out.replace(new RegExp(`(\\\\+)\\${open}`, 'g'), (run: string, slashes: string) =>
      slashes.length % 2 === 1 ? slashes.slice(1) + reference : run,
    );
  }
  return out;
}

const text: Handle = (node: Text, parent, state, info) => {
  const siblings = (parent?.children ?? []) as PhrasingContent[];
  const index = state.indexStack[state.indexStack.length - 1];
  const written = state.safe(node.value, {
    ...info,
    afterNode: siblings[index + 1],
    beforeNode: siblings[index - 1],
  } as never);
  return defeatBracketMath(unescapeWikiLinks(written, info.before ?? '', info.after ?? ''));
};

// ---- Inline content written on its own (a changed stretch of a text block) ----

/** Phrasing content written as inside the given constructs, e.g. `paragraph` or `tableCell`. */
export interface PhrasingFragment {
  type: 'phrasingFragment';
  constructs: string[];
  children: PhrasingContent[];
}

const phrasingFragment: Handle = (node: PhrasingFragment, _parent, state, info) => {
  const exits = node.constructs.map((name) => state.enter(name as never));
  const exitPhrasing = state.enter('phrasing');
  const around = node.constructs.includes('tableCell') ? { before: '|', after: '|' } : {};
  const value = state.containerPhrasing(node as unknown as Parents as never, {
    ...info,
    ...around,
  });
  exitPhrasing();
  for (const exit of exits.reverse()) exit();
  return value;
};

/** Writes inline content as it would be written inside `constructs` (trailing line break removed). */
export function renderPhrasing(
  children: PhrasingContent[],
  constructs: string[],
  style: MarkdownStyle,
): string {
  const fragment: PhrasingFragment = { type: 'phrasingFragment', constructs, children };
  const written = toMarkdown(
    { type: 'root', children: [fragment as unknown as RootContent] },
    writerOptions(style),
  );
  const text = written.endsWith('\n') ? written.slice(0, -1) : written;
  // Spaces at the edges of a paragraph, heading or cell are not read as content: references keep them.
  return text.replace(/^[ \t]/, edgeSpace).replace(/(?<!\\)[ \t]$/, edgeSpace);
}

function edgeSpace(space: string): string {
  return space === ' ' ? '&#x20;' : '&#x9;';
}

const optionsCache = new Map<string, Options>();

function writerOptions(style: MarkdownStyle, ordered: '.' | ')' = '.'): Options {
  const key = styleKey(style) + ordered;
  let options = optionsCache.get(key);
  if (!options) {
    options = {
      bullet: style.bullet,
      bulletOther: style.bullet === '*' ? '-' : '*',
      bulletOrdered: ordered,
      emphasis: '*',
      strong: '*',
      fence: '`',
      fences: true,
      setext: false,
      closeAtx: false,
      resourceLink: false,
      listItemIndent: 'one',
      rule: '*',
      ruleRepetition: 3,
      ruleSpaces: false,
      incrementListMarker: true,
      extensions: [
        gfmToMarkdown({ tablePipeAlign: true, tableCellPadding: true }),
        mathToMarkdown({ singleDollarTextMath: true }),
        {
          unsafe: [
            // `::name` at the start of a line would be a directive.
            { atBreak: true, character: ':', after: ':' },
            // A literal backslash before a parenthesis or bracket would read back as math.
            { character: '\\', after: '[(\\[]', inConstruct: 'phrasing' },
          ],
          handlers: {
            raw,
            break: hardBreak,
            inlineMath,
            math,
            callout,
            quoteCallout,
            detailsBlock,
            alignedText,
            listItem,
            text,
            phrasingFragment,
          } as unknown as Options['handlers'],
        },
      ],
    };
    optionsCache.set(key, options);
  }
  return options;
}

/** Writes a writer tree as Markdown text (line feeds only); `ordered` is the delimiter of ordered items. */
export function renderTree(tree: Root, style: MarkdownStyle, ordered: '.' | ')' = '.'): string {
  const text = toMarkdown(tree, writerOptions(style, ordered));
  return text.trim() === '' ? '' : text;
}

/** Writes a whole document as Markdown text (line feeds only). */
export function renderMarkdown(doc: PMNode, style: MarkdownStyle): string {
  return withDefinitions(documentDefinitions(doc), () => renderTree(documentToTree(doc), style));
}

const DEFINITION_LABEL = /^ {0,3}\[((?:[^\\\]]|\\.){1,999})\]:/;

/** The labels of the top-level link reference definitions of a document (its raw blocks, and those that
 *  its source placeholders stand for). */
export function documentDefinitions(doc: PMNode): Set<string> {
  const labels = new Set<string>();
  doc.forEach((node) => {
    for (const value of definitionSources(node)) {
      if (!value.includes(']:')) continue;
      // A raw block may hold several definitions, one after another.
      for (const line of value.split('\n')) {
        const match = DEFINITION_LABEL.exec(line);
        if (match) labels.add(labelKey(match[1]));
      }
    }
  });
  return labels;
}

/** The raw block values a top-level node holds or stands for, where definitions may be written. */
export function definitionSources(node: PMNode): readonly string[] {
  if (node.type.name === 'rawBlock') return [node.attrs.value as string];
  // A run stands for the blocks it folds.
  const parts = runParts(node);
  if (parts) return parts.flatMap(definitionSources);
  if (node.type.name === 'sourceSection') return sectionDefinitionSources(node);
  return [];
}

const blockCache = new WeakMap<PMNode, Map<string, string>>();

/** The Markdown of one top-level node alone, trailing line breaks removed; cached per node and style. */
export function blockMarkdown(node: PMNode, style: MarkdownStyle): string {
  // Source text not parsed yet is written as it stands.
  if (node.type.name === 'sourceSection') return node.textContent.replace(/\n+$/, '');
  const key = styleKey(style) + definitionsKey;
  let perStyle = blockCache.get(node);
  if (!perStyle) blockCache.set(node, (perStyle = new Map()));
  let text = perStyle.get(key);
  if (text === undefined) {
    const tree = blockToTree(node);
    text = tree ? renderTree({ type: 'root', children: [tree] }, style).replace(/\n+$/, '') : '';
    perStyle.set(key, text);
  }
  return text;
}
