import { translateIn, type Translate } from '../settings/translate';

/** Pluggable pieces of HTML rendering; each may decline by returning null. */
export interface HtmlRenderers {
  math(source: string, display: boolean): string | null;
  diagram(source: string, lang: string, meta: string | null): string | null;
  code(source: string, lang: string): string | null;
  image(url: string): string;
  link(url: string): string;
}

export interface RenderHtmlOptions {
  /** Prepend a table of contents of all headings. */
  toc?: boolean;
  renderers?: Partial<HtmlRenderers>;
  /** Fence languages rendered as display math. */
  mathLangs?: readonly string[];
  /** Fence languages handed to the diagram renderer. */
  diagramLangs?: readonly string[];
  /** When given, `<model-viewer>` blocks are kept with their sources mapped. */
  modelViewer?: { src(url: string): string } | null;
  /**
   * Texts the rendering writes (footnote title, untitled contents entry).
   * Without one they are Chinese, whatever the interface language.
   */
  translate?: Translate;
}

export interface RenderedHeading {
  depth: number;
  text: string;
  id: string;
}

export interface RenderHtmlResult {
  html: string;
  headings: RenderedHeading[];
}

/** The texts of rendered documents when no translate function is given. */
export const documentTexts: Translate = (key, values) => translateIn('zh-CN', key, values);

export const DEFAULT_MATH_LANGS = ['math', 'latex', 'tex'] as const;
export const DEFAULT_DIAGRAM_LANGS = ['mermaid', 'echarts'] as const;

/** Fills in the defaults and shields the walk from renderers that throw. */
export function resolveRenderers(given: Partial<HtmlRenderers> = {}): HtmlRenderers {
  const guard =
    <A extends unknown[]>(fn: ((...args: A) => string | null) | undefined) =>
    (...args: A): string | null => {
      if (!fn) return null;
      try {
        const out = fn(...args);
        return typeof out === 'string' ? out : null;
      } catch {
        return null;
      }
    };
  const address =
    (fn: ((url: string) => string) | undefined) =>
    (url: string): string => {
      if (!fn) return url;
      try {
        const out = fn(url);
        return typeof out === 'string' ? out : url;
      } catch {
        return url;
      }
    };
  return {
    math: guard(given.math),
    diagram: guard(given.diagram),
    code: guard(given.code),
    image: address(given.image),
    link: address(given.link),
  };
}
