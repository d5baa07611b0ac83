// HTML fragments are read with parse5's standards-conforming tokenizer; nothing here matches tags by pattern.
import { ErrorCodes, Tokenizer, type Token, type TokenHandler } from 'parse5';

export interface HtmlAttribute {
  /** Lower-case name. */
  name: string;
  /** Value with character references decoded as a browser would ("" without a value). */
  value: string;
  /** Value as written (quotes removed, references not decoded). */
  raw: string;
  /** Source offsets of the whole attribute, name to value. */
  start: number;
  end: number;
}

export type HtmlToken =
  | { kind: 'text'; start: number; end: number }
  | {
      kind: 'start';
      name: string;
      attrs: HtmlAttribute[];
      selfClosing: boolean;
      start: number;
      end: number;
    }
  | { kind: 'end'; name: string; start: number; end: number }
  | { kind: 'comment'; start: number; end: number }
  | { kind: 'doctype'; start: number; end: number };

// Tokenizer complaints that do not make a fragment ambiguous: references and odd characters in text,
// and a repeated attribute (the first value wins, as in a browser).
const HARMLESS_ERRORS = new Set<string>([
  ErrorCodes.controlCharacterInInputStream,
  ErrorCodes.noncharacterInInputStream,
  ErrorCodes.surrogateInInputStream,
  ErrorCodes.unknownNamedCharacterReference,
  ErrorCodes.missingSemicolonAfterCharacterReference,
  ErrorCodes.absenceOfDigitsInNumericCharacterReference,
  ErrorCodes.nullCharacterReference,
  ErrorCodes.surrogateCharacterReference,
  ErrorCodes.characterReferenceOutsideUnicodeRange,
  ErrorCodes.controlCharacterReference,
  ErrorCodes.noncharacterCharacterReference,
  ErrorCodes.duplicateAttribute,
  ErrorCodes.missingWhitespaceBetweenAttributes,
]);

export interface TokenizeResult {
  tokens: HtmlToken[];
  /** The first tokenizer error that makes the fragment malformed, or null. */
  error: string | null;
}

function rawAttributeValue(source: string, name: string): string {
  // `source` is the attribute as written: name, optional `=` and value.
  let i = name.length;
  while (i < source.length && /\s/.test(source[i])) i++;
  if (source[i] !== '=') return '';
  i++;
  while (i < source.length && /\s/.test(source[i])) i++;
  const quote = source[i];
  if (quote === '"' || quote === "'") return source.slice(i + 1, source.lastIndexOf(quote));
  return source.slice(i);
}

/** Splits an HTML fragment into tags, comments and the text between them (by source offsets). */
export function tokenizeHtml(html: string): TokenizeResult {
  const marks: HtmlToken[] = [];
  let error: string | null = null;
  const tag = (token: Token.TagToken, kind: 'start' | 'end') => {
    const loc = token.location!;
    if (kind === 'end') {
      marks.push({ kind, name: token.tagName, start: loc.startOffset, end: loc.endOffset });
      return;
    }
    const attrs = token.attrs.map((a) => {
      const at = loc.attrs?.[a.name];
      const raw = at
        ? rawAttributeValue(html.slice(at.startOffset, at.endOffset), a.name)
        : a.value;
      const start = at ? at.startOffset : loc.startOffset;
      const end = at ? at.endOffset : loc.startOffset;
      return { name: a.name, value: a.value, raw, start, end };
    });
    marks.push({
      kind,
      name: token.tagName,
      attrs,
      selfClosing: token.selfClosing,
      start: loc.startOffset,
      end: loc.endOffset,
    });
  };
  const ignore = () => {};
  const handler: TokenHandler = {
    onStartTag: (t) => tag(t, 'start'),
    onEndTag: (t) => tag(t, 'end'),
    onComment: (t) =>
      marks.push({ kind: 'comment', start: t.location!.startOffset, end: t.location!.endOffset }),
    onDoctype: (t) =>
      marks.push({ kind: 'doctype', start: t.location!.startOffset, end: t.location!.endOffset }),
    onEof: ignore,
    onCharacter: ignore,
    onNullCharacter: ignore,
    onWhitespaceCharacter: ignore,
    onParseError: (e) => {
      if (error === null && !HARMLESS_ERRORS.has(e.code)) error = e.code;
    },
  };
  new Tokenizer({ sourceCodeLocationInfo: true }, handler).write(html, true);
  const tokens: HtmlToken[] = [];
  let at = 0;
  for (const mark of marks) {
    if (mark.start > at) tokens.push({ kind: 'text', start: at, end: mark.start });
    tokens.push(mark);
    at = mark.end;
  }
  if (at < html.length) tokens.push({ kind: 'text', start: at, end: html.length });
  return { tokens, error };
}

/** The one opening tag that makes up `html` (whitespace around allowed), or null. */
export function readSingleTag(html: string): Extract<HtmlToken, { kind: 'start' }> | null {
  const trimmed = html.trim();
  if (!trimmed.startsWith('<')) return null;
  const { tokens, error } = tokenizeHtml(trimmed);
  if (error || tokens.length !== 1 || tokens[0].kind !== 'start') return null;
  return tokens[0];
}
