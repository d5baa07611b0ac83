/// <reference path="./styles.d.ts" />
/**
 * The rendering libraries, each imported on first use and shared for the
 * life of the page, so that a document without diagrams never loads them.
 */

type Katex = typeof import('katex').default;
type Mermaid = typeof import('mermaid').default;
type ECharts = typeof import('echarts');
type Json5 = { parse(text: string): unknown };
interface Flowchart {
  parse(source: string): { drawSVG(el: HTMLElement, options: Record<string, unknown>): void };
}

const once = <T>(load: () => Promise<T>): (() => Promise<T>) => {
  let pending: Promise<T> | null = null;
  return () =>
    (pending ??= load().catch((error) => {
      // A failed load may be retried by the next rendering.
      pending = null;
      throw error;
    }));
};

let katexNow: Katex | null = null;

export const loadKatex = once(async () => {
  const [module] = await Promise.all([import('katex'), import('katex/dist/katex.min.css')]);
  katexNow = module.default;
  return katexNow;
});

/** KaTeX when already loaded, so that formulas render synchronously. */
export function katexIfLoaded(): Katex | null {
  return katexNow;
}

export const loadMermaid = once(async (): Promise<Mermaid> => (await import('mermaid')).default);
export const loadECharts = once(async (): Promise<ECharts> => await import('echarts'));
export const loadJson5 = once(async (): Promise<Json5> => {
  const module = (await import('json5')) as unknown as Json5 & { default?: Json5 };
  return module.default ?? module;
});
export const loadFlowchart = once(
  async (): Promise<Flowchart> =>
    ((await import('flowchart.js')) as unknown as { default: Flowchart }).default,
);
