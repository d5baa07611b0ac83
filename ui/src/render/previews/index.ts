export { createPreviews, defaultPreviews, CHART_DELAY_MS } from './previews';
export type { Previews, PreviewRequest, PreviewsOptions } from './previews';
export {
  CHART_ENGINES,
  chartEngineSettings,
  chartLanguageMap,
  cleanAliases,
  type ChartEngineId,
  type ChartEngineSetting,
  type ChartLanguageMap,
} from './chart-engines';
export {
  cachedHighlight,
  highlightCode,
  highlightNow,
  loadHighlighter,
  type HighlightKind,
  type HighlightToken,
} from './highlight';
export { lineCommentToken, normalizeLanguage } from './languages';
export {
  clearSlot,
  hasCustomHighlights,
  newHighlightSlot,
  setSlotTokens,
} from './custom-highlights';
