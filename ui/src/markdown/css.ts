// Inline CSS that raw HTML may keep: a fixed set of properties with plain values.
const ALLOWED_PROPERTIES = new Set([
  'color',
  'background',
  'background-color',
  'padding',
  'padding-top',
  'padding-right',
  'padding-bottom',
  'padding-left',
  'margin',
  'margin-top',
  'margin-right',
  'margin-bottom',
  'margin-left',
  'border',
  'border-top',
  'border-right',
  'border-bottom',
  'border-left',
  'border-color',
  'border-style',
  'border-width',
  'border-radius',
  'width',
  'height',
  'min-width',
  'max-width',
  'min-height',
  'max-height',
  'font-size',
  'font-weight',
  'font-style',
  'font-family',
  'line-height',
  'letter-spacing',
  'word-spacing',
  'text-align',
  'text-decoration',
  'text-indent',
  'text-transform',
  'vertical-align',
  'white-space',
  'opacity',
  'display',
]);
const DISPLAY_VALUES = new Set([
  'block',
  'inline',
  'inline-block',
  'table',
  'table-row',
  'table-cell',
]);
const WHITE_SPACE_VALUES = new Set([
  'normal',
  'nowrap',
  'pre',
  'pre-wrap',
  'pre-line',
  'break-spaces',
]);
const FUNCTIONS = new Set(['rgb', 'rgba', 'hsl', 'hsla']);
const MAX_VALUE_LENGTH = 160;
const FORBIDDEN = /\burl\b|expression|javascript:|@import|behavior|binding/i;
const FONT_FAMILY_CHARS = /^[\p{L}\p{N}\s,'"-]+$/u;
const VALUE_CHARS = /^[#A-Za-z0-9\s%.,/()+-]+$/;

/** Whether `value` is a safe value for `property` (lower case). */
export function cssValueOk(property: string, value: string): boolean {
  if (value.length === 0 || value.length > MAX_VALUE_LENGTH || FORBIDDEN.test(value)) return false;
  if (!(property === 'font-family' ? FONT_FAMILY_CHARS : VALUE_CHARS).test(value)) return false;
  let depth = 0;
  for (const ch of value) {
    if (ch === '(') depth++;
    else if (ch === ')' && --depth < 0) return false;
  }
  if (depth !== 0) return false;
  for (const call of value.matchAll(/([A-Za-z0-9_-]*)\s*\(/g)) {
    if (call[1] !== '' && !FUNCTIONS.has(call[1].toLowerCase())) return false;
  }
  return true;
}

/** The allowed declarations of a `style` attribute as `property: value` joined by "; " ("" when none). */
export function sanitizeStyle(style: string): string {
  const kept: string[] = [];
  for (const declaration of style.split(';')) {
    const colon = declaration.indexOf(':');
    if (colon < 0) continue;
    const property = declaration.slice(0, colon).trim().toLowerCase();
    const value = declaration.slice(colon + 1).trim();
    if (!ALLOWED_PROPERTIES.has(property) || value === '') continue;
    if (property === 'display' && !DISPLAY_VALUES.has(value.toLowerCase())) continue;
    if (property === 'white-space' && !WHITE_SPACE_VALUES.has(value.toLowerCase())) continue;
    if (!cssValueOk(property, value)) continue;
    kept.push(`${property}: ${value}`);
  }
  return kept.join('; ');
}
