export { renderHtml } from './render-html';
export type {
  HtmlRenderers,
  RenderHtmlOptions,
  RenderHtmlResult,
  RenderedHeading,
} from './render-options';
export { DEFAULT_DIAGRAM_LANGS, DEFAULT_MATH_LANGS } from './render-options';
export { headingSlug } from './heading-ids';
export { escapeHtml } from '../markdown/html-escape';
export { calloutDisplayName, calloutIcon, matchQuoteCalloutMarker } from './callout-kinds';
export {
  isAllowedLinkAddress,
  isExternalLinkAddress,
  isUnsafeLinkAddress,
  linkScheme,
} from './safe-link';
