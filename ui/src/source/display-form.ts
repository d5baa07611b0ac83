// The form in which the source pane shows a body, and its exact inverse.
//
// Two things differ between the body and what the pane holds:
// - the serializer writes a space that cannot stand literally as `&#x20;`;
//   the pane shows it as a space-like character that the body does not
//   contain, so that the text reads naturally and still maps back;
// - the pane holds line feeds; a body written with "\r\n" throughout gets
//   them back when it leaves the pane. A body that mixes line breaks (or has
//   a lone "\r") is held as it is, so that nothing about it changes.

/** The escaped space the serializer writes. */
export const ESCAPED_SPACE = '&#x20;';

/** Candidates for showing the escaped space, in order of preference. */
export const SPACE_PLACEHOLDERS = [
  '\u2007',
  '\u2002',
  '\u2004',
  '\u2005',
  '\u2009',
  '\u2008',
  '\u2006',
  '\u200A',
  '\u2003',
] as const;

/**
 * How the text was turned into what the pane shows:
 * `lf` nothing to change, `crlf` every break was "\r\n", `raw` mixed breaks kept as read
 * (the pane then shows each "\r" as a character of its line).
 */
export type LineBreakForm = 'lf' | 'crlf' | 'raw';

export interface DisplayForm {
  placeholder: string | null;
  lineBreaks: LineBreakForm;
}

export interface Displayed {
  shown: string;
  form: DisplayForm;
}

/** The first candidate that does not occur in the text, or null when all of them do. */
export function choosePlaceholder(text: string): string | null {
  return SPACE_PLACEHOLDERS.find((candidate) => !text.includes(candidate)) ?? null;
}

export function lineBreakForm(text: string): LineBreakForm {
  if (!text.includes('\r')) return 'lf';
  // "\r\n" everywhere: as many carriage returns as line feeds, each followed by one.
  let returns = 0;
  let pairs = 0;
  let feeds = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 13) {
      returns++;
      if (text.charCodeAt(i + 1) === 10) pairs++;
    } else if (c === 10) feeds++;
  }
  return returns === pairs && pairs === feeds ? 'crlf' : 'raw';
}

/** The text the pane shows for a body, and how to turn it back. */
export function toDisplayForm(text: string): Displayed {
  const lineBreaks = lineBreakForm(text);
  const placeholder = choosePlaceholder(text);
  let shown = lineBreaks === 'crlf' ? text.replace(/\r\n/g, '\n') : text;
  if (placeholder) shown = shown.split(ESCAPED_SPACE).join(placeholder);
  return { shown, form: { placeholder, lineBreaks } };
}

/** The body for a text shown in the pane: the exact inverse of `toDisplayForm`. */
export function fromDisplayForm(shown: string, form: DisplayForm): string {
  let text = form.placeholder ? shown.split(form.placeholder).join(ESCAPED_SPACE) : shown;
  if (form.lineBreaks === 'crlf') text = text.replace(/\n/g, '\r\n');
  return text;
}

/**
 * An offset in the shown text as an offset in the body (each line break before it
 * is one character longer in a "\r\n" body).
 */
export function shownOffsetToText(shown: string, offset: number, form: DisplayForm): number {
  const placeholderGrowth = form.placeholder ? ESCAPED_SPACE.length - form.placeholder.length : 0;
  let result = offset;
  for (let i = 0; i < offset && i < shown.length; i++) {
    const c = shown[i];
    if (form.lineBreaks === 'crlf' && c === '\n') result++;
    else if (placeholderGrowth && c === form.placeholder) result += placeholderGrowth;
  }
  return result;
}

/** An offset in the body as an offset in the shown text; inside a replaced piece it goes to its start. */
export function textOffsetToShown(text: string, offset: number, form: DisplayForm): number {
  let shown = 0;
  for (let i = 0; i < offset && i < text.length;) {
    if (form.lineBreaks === 'crlf' && text[i] === '\r' && text[i + 1] === '\n') {
      if (i + 1 >= offset) break;
      i += 2;
      shown++;
    } else if (form.placeholder && text.startsWith(ESCAPED_SPACE, i)) {
      if (i + ESCAPED_SPACE.length > offset) break;
      i += ESCAPED_SPACE.length;
      shown += form.placeholder.length;
    } else {
      i++;
      shown++;
    }
  }
  return shown;
}

/**
 * Many body offsets as offsets in the shown text, in one pass over the body
 * (`textOffsetToShown` for each); the result keeps the order of `offsets`.
 */
export function textOffsetsToShown(
  text: string,
  offsets: readonly number[],
  form: DisplayForm,
): number[] {
  const identity =
    form.lineBreaks !== 'crlf' && (!form.placeholder || !text.includes(ESCAPED_SPACE));
  if (identity) return offsets.map((o) => Math.max(0, Math.min(o, text.length)));
  const order = offsets.map((_, i) => i).sort((a, b) => offsets[a] - offsets[b]);
  const result = new Array<number>(offsets.length);
  let i = 0;
  let shown = 0;
  for (const index of order) {
    const target = offsets[index];
    while (i < target && i < text.length) {
      let step = 1;
      let width = 1;
      if (form.lineBreaks === 'crlf' && text[i] === '\r' && text[i + 1] === '\n') step = 2;
      else if (form.placeholder && text.startsWith(ESCAPED_SPACE, i)) {
        step = ESCAPED_SPACE.length;
        width = form.placeholder.length;
      }
      if (i + step > target) break;
      i += step;
      shown += width;
    }
    result[index] = shown;
  }
  return result;
}
