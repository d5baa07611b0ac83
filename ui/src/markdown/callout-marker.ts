/** Callout kinds a quote may name with a `[!NAME]` marker at its very start. */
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
