/**
 * Code highlighting: highlight.js (common languages) through lowlight,
 * loaded on first use, turned into tokens over the code text.
 */
import type { Element, ElementContent, Root } from 'hast';
import { normalizeLanguage } from './languages';

export type HighlightKind =
  | 'comment'
  | 'keyword'
  | 'builtin'
  | 'number'
  | 'string'
  | 'regex'
  | 'variable'
  | 'attribute'
  | 'tag'
  | 'function'
  | 'type'
  | 'meta';

export interface HighlightToken {
  from: number;
  to: number;
  kind: HighlightKind;
}

const CLASS_KINDS: Record<string, HighlightKind> = {};
for (const [kind, classes] of [
  ['comment', 'comment quote doctag deletion'],
  ['keyword', 'keyword selector-tag'],
  ['builtin', 'built_in symbol bullet'],
  ['number', 'literal number'],
  ['string', 'string addition'],
  ['regex', 'regexp'],
  ['variable', 'variable template-variable params'],
  ['attribute', 'attr attribute property'],
  ['tag', 'tag name selector-id selector-class'],
  ['function', 'section'],
  ['meta', 'meta'],
] as const) {
  for (const name of classes.split(' ')) CLASS_KINDS[`hljs-${name}`] = kind;
}

/** The kind an element's classes give (first matching class wins), or null. */
export function kindOfClasses(classes: readonly string[]): HighlightKind | null {
  for (const name of classes) {
    if (name === 'hljs-title')
      return classes.includes('class_') || classes.includes('type_') ? 'type' : 'function';
    const kind = CLASS_KINDS[name];
    if (kind) return kind;
  }
  return null;
}

/** Turns a highlighted tree into tokens; null when its text is not `length` long. */
export function tokensOfTree(tree: Root, length: number): HighlightToken[] | null {
  const tokens: HighlightToken[] = [];
  let offset = 0;
  const walk = (nodes: readonly ElementContent[], kind: HighlightKind | null) => {
    for (const node of nodes) {
      if (node.type === 'text') {
        const end = offset + node.value.length;
        if (kind && end > offset) {
          const last = tokens[tokens.length - 1];
          if (last && last.kind === kind && last.to === offset) last.to = end;
          else tokens.push({ from: offset, to: end, kind });
        }
        offset = end;
      } else if (node.type === 'element') {
        walk(node.children, kindOfElement(node) ?? kind);
      }
    }
  };
  walk(tree.children as ElementContent[], null);
  return offset === length ? tokens : null;
}

function kindOfElement(node: Element): HighlightKind | null {
  const raw = node.properties?.className;
  const classes = Array.isArray(raw) ? raw.map(String) : typeof raw === 'string' ? [raw] : [];
  return kindOfClasses(classes);
}

interface Highlighter {
  registered(lang: string): boolean;
  highlight(lang: string, text: string): Root;
}

let loading: Promise<Highlighter | null> | null = null;
let loaded: Highlighter | null = null;

/** Loads the engine once; a failed load leaves highlighting off until the page reloads. */
export function loadHighlighter(): Promise<Highlighter | null> {
  loading ??= import('lowlight')
    .then(({ common, createLowlight }) => (loaded = createLowlight(common)))
    .catch(() => null);
  return loading;
}

export const CACHE_SIZE = 64;
const cache = new Map<string, HighlightToken[]>();

const cacheKey = (lang: string, text: string) => `${lang}\u0000${text}`;

/** The cached tokens of `lang`/`text`, without loading or highlighting anything. */
export function cachedHighlight(lang: string | null, text: string): HighlightToken[] | null {
  return cache.get(cacheKey(normalizeLanguage(lang), text)) ?? null;
}

/** Highlights with the engine already loaded; null when it is not (yet) or cannot. */
export function highlightNow(lang: string | null, text: string): HighlightToken[] | null {
  const name = normalizeLanguage(lang);
  if (!name || !text) return null;
  const key = cacheKey(name, text);
  const hit = cache.get(key);
  if (hit) return hit;
  if (!loaded || !loaded.registered(name)) return null;
  let tokens: HighlightToken[] | null;
  try {
    tokens = tokensOfTree(loaded.highlight(name, text), text.length);
  } catch {
    tokens = null;
  }
  if (tokens) {
    cache.set(key, tokens);
    if (cache.size > CACHE_SIZE) cache.delete(cache.keys().next().value!);
  }
  return tokens;
}

/** The tokens of `text` in `lang`, loading the engine first if needed. */
export async function highlightCode(
  lang: string | null,
  text: string,
): Promise<HighlightToken[] | null> {
  if (!normalizeLanguage(lang) || !text) return null;
  if (!loaded) await loadHighlighter();
  return highlightNow(lang, text);
}

/** How many results the cache holds, for tests of its bound. */
export function highlightCacheSize(): number {
  return cache.size;
}
