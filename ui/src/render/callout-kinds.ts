/**
 * Callout kinds shared by the editor's callout view and the HTML renderer:
 * names accepted after `> [!…]`, their display names and their icons.
 */

export const QUOTE_CALLOUT_NAMES = [
  'note',
  'tip',
  'important',
  'warning',
  'caution',
  'info',
  'success',
  'danger',
] as const;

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

export interface QuoteCalloutMarker {
  name: string;
  title: string | null;
  fold: 'none' | 'open' | 'closed';
  /** Length of the marker text including its line break, if any. */
  length: number;
}

const MARKER = /^\[!([A-Za-z][A-Za-z0-9_-]*)\]([+-])?(?:[ \t]*([^\n]*))?(\n|$)/;

/** Reads a `[!NAME]` callout marker at the very start of a text. */
export function matchQuoteCalloutMarker(text: string): QuoteCalloutMarker | null {
  const m = MARKER.exec(text);
  if (!m) return null;
  const name = m[1].toLowerCase();
  if (!(QUOTE_CALLOUT_NAMES as readonly string[]).includes(name)) return null;
  const title = (m[3] ?? '').trim();
  return {
    name,
    title: title === '' ? null : title,
    fold: m[2] === '+' ? 'open' : m[2] === '-' ? 'closed' : 'none',
    length: m[0].length,
  };
}
