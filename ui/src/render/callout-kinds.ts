/**
 * Callout kinds shared by the editor's callout view and the HTML renderer:
 * names accepted after `> [!…]`, their display names and their icons.
 */

export { QUOTE_CALLOUT_NAMES, matchQuoteCalloutMarker } from '../markdown/callout-marker';
export type { QuoteCalloutMarker } from '../markdown/callout-marker';

const DISPLAY_NAMES: Record<string, string> = {
  note: 'Note',
  tip: 'Tip',
  important: 'Important',
  warning: 'Warning',
  caution: 'Caution',
  info: 'Info',
  success: 'Success',
  danger: 'Danger',
};

export function calloutDisplayName(name: string): string {
  return DISPLAY_NAMES[name] ?? (name === '' ? 'Note' : name[0].toUpperCase() + name.slice(1));
}

const svg = (body: string) =>
  '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16" fill="none" ' +
  'stroke="currentColor" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">' +
  body +
  '</svg>';

// Line drawings on a 16-pixel grid; note/info and caution/danger share one.
const ICONS: Record<string, string> = {
  note: svg('<circle cx="8" cy="8" r="6.25"/><path d="M8 7.25v4"/><path d="M8 4.75v.01"/>'),
  tip: svg(
    '<path d="M5.75 11.5h4.5"/><path d="M6.5 14h3"/><path d="M8 1.75a4.25 4.25 0 0 0-2.5 7.7V11.5h5V9.45A4.25 4.25 0 0 0 8 1.75z"/>',
  ),
  important: svg(
    '<path d="M2.5 2.5h11v8.5H7l-3 2.75V11H2.5z"/><path d="M8 4.75v3"/><path d="M8 9.25v.01"/>',
  ),
  warning: svg('<path d="M8 1.75 14.5 13.5h-13z"/><path d="M8 6v3.5"/><path d="M8 11.5v.01"/>'),
  caution: svg(
    '<path d="M5.4 1.75h5.2l3.65 3.65v5.2l-3.65 3.65H5.4L1.75 10.6V5.4z"/><path d="M8 4.75v3.75"/><path d="M8 11v.01"/>',
  ),
  success: svg('<circle cx="8" cy="8" r="6.25"/><path d="m5.25 8.25 1.9 1.9 3.6-4"/>'),
};
ICONS.info = ICONS.note;
ICONS.danger = ICONS.caution;

/** The kind's 16-pixel SVG icon; unknown names get the note icon. */
export function calloutIcon(name: string): string {
  return ICONS[name] ?? ICONS.note;
}
