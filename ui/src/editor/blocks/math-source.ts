/** Reading and writing the delimited source of a formula. */

export type MathStyle = 'dollar' | 'bracket' | 'paren';

export interface MathSource {
  value: string;
  style: MathStyle;
  delimiters: number;
}

const FORMS: { open: string; close: string; style: MathStyle; delimiters: number }[] = [
  { open: '$$', close: '$$', style: 'dollar', delimiters: 2 },
  { open: '$', close: '$', style: 'dollar', delimiters: 1 },
  { open: '\\[', close: '\\]', style: 'bracket', delimiters: 1 },
  { open: '\\(', close: '\\)', style: 'paren', delimiters: 1 },
];

/** The delimiters a formula is written with. */
export function mathDelimiters(style: string, delimiters: number): [string, string] {
  if (style === 'bracket') return ['\\[', '\\]'];
  if (style === 'paren') return ['\\(', '\\)'];
  return delimiters >= 2 ? ['$$', '$$'] : ['$', '$'];
}

/**
 * Reads offered text by its delimiters; text without any keeps `fallback`'s
 * style. Null when a closing delimiter is missing or the content is empty.
 */
export function readMathSource(
  offered: string,
  fallback: { style: MathStyle; delimiters: number },
  block: boolean,
): MathSource | null {
  const text = offered.trim();
  if (!text) return null;
  const form = FORMS.find((f) => text.startsWith(f.open));
  let value: string;
  let style = fallback.style;
  let delimiters = fallback.delimiters;
  if (form) {
    if (text.length < form.open.length + form.close.length || !text.endsWith(form.close))
      return null;
    value = text.slice(form.open.length, text.length - form.close.length);
    style = form.style;
    delimiters = form.delimiters;
  } else {
    value = text;
  }
  if (block) {
    const lines = value.split('\n');
    if (lines.length > 1 && lines[0].trim() === '') lines.shift();
    if (lines.length > 1 && lines[lines.length - 1].trim() === '') lines.pop();
    value = lines.join('\n');
  }
  if (!value.trim()) return null;
  return { value, style, delimiters };
}

/** The text a block formula's box starts with. */
export function blockMathText(value: string, style: string): string {
  return style === 'bracket' ? `\\[${value}\\]` : `$$\n${value}\n$$`;
}
