/**
 * The previews service: formulas rendered at once, diagrams and charts
 * scheduled per element (250 ms, the latest request wins), failures shown
 * in place. The shell creates one from the settings and hands it to every
 * rich editor.
 */
import type { Translate } from '../../settings/translate';
import { chartLanguageMap, type ChartEngineId, type ChartLanguageMap } from './chart-engines';
import {
  katexIfLoaded,
  loadECharts,
  loadFlowchart,
  loadJson5,
  loadKatex,
  loadMermaid,
} from './engines';

export interface PreviewRequest {
  kind: 'math' | 'code';
  source: string;
  display: boolean;
  lang: string;
}

export interface Previews {
  /** Draws `request` into `element`; true when it drew (math) or scheduled (chart) something. */
  render(element: HTMLElement, request: PreviewRequest, isCurrent: () => boolean): boolean;
  /** Re-creates a visible chart with the same options (its size may have changed). */
  refresh(element: HTMLElement): void;
  /** Cancels a scheduled rendering, stops a visibility wait, disposes the chart. */
  dispose(element: HTMLElement): void;
  /** The engine a fence language selects, or null (an ordinary code block). */
  engineFor(lang: string | null | undefined): ChartEngineId | null;
}

export const CHART_DELAY_MS = 250;
const LAYOUT_POLL_MS = 100;
const ERROR_COLOR = '#c0392b';

interface ChartHandle {
  dispose(): void;
  resize(): void;
  setOption(option: unknown): void;
}

interface ElementState {
  timer: ReturnType<typeof setTimeout> | null;
  /** Bumped by every request and dispose: stale asynchronous steps compare against it. */
  generation: number;
  chart: { instance: ChartHandle; observer: ResizeObserver | null; option: unknown } | null;
}

let diagramCounter = 0;

export interface PreviewsOptions {
  chartLanguages: ChartLanguageMap;
  translate: Translate;
}

export function createPreviews(options: PreviewsOptions): Previews {
  const states = new WeakMap<HTMLElement, ElementState>();
  const stateOf = (el: HTMLElement) => {
    let s = states.get(el);
    if (!s) states.set(el, (s = { timer: null, generation: 0, chart: null }));
    return s;
  };

  const disposeChart = (s: ElementState) => {
    if (!s.chart) return;
    s.chart.observer?.disconnect();
    try {
      s.chart.instance.dispose();
    } catch {
      // A chart whose element left the page may refuse; it is gone either way.
    }
    s.chart = null;
  };

  const cancel = (s: ElementState) => {
    s.generation += 1;
    if (s.timer !== null) clearTimeout(s.timer);
    s.timer = null;
  };

  const showFailure = (el: HTMLElement, s: ElementState, lang: string, error: unknown) => {
    disposeChart(s);
    const box = el.ownerDocument.createElement('div');
    box.className = 'md-preview-error';
    const title = el.ownerDocument.createElement('strong');
    title.textContent = options.translate('preview.failed', { lang });
    const detail = el.ownerDocument.createElement('span');
    detail.textContent = error instanceof Error ? error.message : String(error);
    box.append(title, detail);
    el.replaceChildren(box);
  };

  /** Resolves once `el` has a width, or false when the request went stale first. */
  const laidOut = (el: HTMLElement, live: () => boolean) =>
    new Promise<boolean>((resolve) => {
      const check = () => {
        if (!live()) return resolve(false);
        if (el.getBoundingClientRect().width > 0) return resolve(true);
        setTimeout(check, LAYOUT_POLL_MS);
      };
      check();
    });

  const drawEcharts = async (el: HTMLElement, s: ElementState, option: unknown) => {
    const echarts = await loadECharts();
    disposeChart(s);
    el.replaceChildren();
    const instance = echarts.init(el) as unknown as ChartHandle;
    instance.setOption(option);
    let lastWidth = el.getBoundingClientRect().width;
    const observer =
      typeof ResizeObserver === 'function'
        ? new ResizeObserver(() => {
            const width = el.getBoundingClientRect().width;
            if (width > 0 && width !== lastWidth) {
              lastWidth = width;
              instance.resize();
            }
          })
        : null;
    observer?.observe(el);
    s.chart = { instance, observer, option };
  };

  const renderChart = async (
    el: HTMLElement,
    s: ElementState,
    engine: ChartEngineId,
    request: PreviewRequest,
    live: () => boolean,
  ) => {
    if (engine === 'mermaid') {
      const mermaid = await loadMermaid();
      if (!live()) return;
      const dark = el.ownerDocument.documentElement.getAttribute('data-theme') === 'dark';
      mermaid.initialize({
        startOnLoad: false,
        securityLevel: 'strict',
        suppressErrorRendering: true,
        theme: dark ? 'dark' : 'default',
      });
      diagramCounter += 1;
      const { svg } = await mermaid.render(`md-diagram-${diagramCounter}`, request.source);
      if (!live()) return;
      disposeChart(s);
      el.innerHTML = svg;
    } else if (engine === 'flowchart') {
      const flowchart = await loadFlowchart();
      if (!live()) return;
      const chart = flowchart.parse(request.source);
      disposeChart(s);
      const target = el.ownerDocument.createElement('div');
      target.className = 'md-flow';
      el.replaceChildren(target);
      if (!(await laidOut(el, live))) return;
      const style = getComputedStyle(el);
      const fg = style.getPropertyValue('--fg').trim() || '#1f2328';
      const bg = style.getPropertyValue('--bg').trim() || '#ffffff';
      chart.drawSVG(target, {
        'font-color': fg,
        'line-color': fg,
        'element-color': fg,
        fill: bg,
      });
    } else {
      const [, json5] = await Promise.all([loadECharts(), loadJson5()]);
      if (!live()) return;
      const option = json5.parse(request.source);
      if (!(await laidOut(el, live))) return;
      await drawEcharts(el, s, option);
    }
  };

  const renderMath = (el: HTMLElement, s: ElementState, request: PreviewRequest): boolean => {
    cancel(s);
    disposeChart(s);
    const katex = katexIfLoaded();
    const draw = (k: NonNullable<typeof katex>) =>
      k.render(request.source, el, {
        displayMode: request.display,
        throwOnError: false,
        errorColor: ERROR_COLOR,
        strict: 'ignore',
        trust: false,
      });
    if (katex) {
      try {
        draw(katex);
        return true;
      } catch {
        return false;
      }
    }
    // First formula of the page: show the source until KaTeX arrives, then draw in place.
    const generation = s.generation;
    el.textContent = request.source;
    el.classList.add('md-preview-loading');
    loadKatex()
      .then((k) => {
        if (s.generation !== generation) return;
        el.classList.remove('md-preview-loading');
        draw(k);
      })
      .catch(() => {
        el.classList.remove('md-preview-loading');
        el.classList.add('md-preview-fallback');
      });
    return true;
  };

  return {
    engineFor: (lang) => options.chartLanguages.engineFor(lang),

    render(el, request, isCurrent) {
      const s = stateOf(el);
      if (request.kind === 'math') return renderMath(el, s, request);
      const engine = options.chartLanguages.engineFor(request.lang);
      if (!engine) {
        cancel(s);
        disposeChart(s);
        return false;
      }
      cancel(s);
      const generation = s.generation;
      const live = () => s.generation === generation && isCurrent();
      s.timer = setTimeout(() => {
        s.timer = null;
        if (!live()) return;
        renderChart(el, s, engine, request, live).catch((error) => {
          if (live()) showFailure(el, s, request.lang.trim() || engine, error);
        });
      }, CHART_DELAY_MS);
      return true;
    },

    refresh(el) {
      const s = states.get(el);
      if (!s?.chart || el.getBoundingClientRect().width <= 0) return;
      const { option } = s.chart;
      void drawEcharts(el, s, option).catch(() => {});
    },

    dispose(el) {
      const s = states.get(el);
      if (!s) return;
      cancel(s);
      disposeChart(s);
    },
  };
}

/** A previews service with every engine on its default languages. */
export function defaultPreviews(translate: Translate): Previews {
  return createPreviews({
    chartLanguages: chartLanguageMap([
      { id: 'mermaid', langs: ['mermaid'], enabled: true },
      { id: 'echarts', langs: ['echarts'], enabled: true },
      { id: 'flowchart', langs: ['flow'], enabled: true },
    ]),
    translate,
  });
}
