// The document layer: one open document's text as read, its front matter, baseline and disk facts, and
// the rule that decides which text a save writes. Editors attach to it; it knows nothing of the page.
import type { Node as PMNode } from 'prosemirror-model';
import {
  assembleDocumentText,
  buildBaseline,
  detectMarkdownStyle,
  frontMatterLineCount,
  holdsFarParts,
  prepareLongText,
  serializeIncremental,
  splitFrontMatter,
  type Baseline,
  type DraftText,
} from '../markdown';
import { FsFailure } from '../host-adapter/host-error';
import { isPlainTextPath } from './paths';

/** The document shown in the editors. */
export interface ActiveDocument {
  /** Null for an untitled document. */
  path: string | null;
  /** Disk time of the version this text was read from or last written as; 0 when untitled. */
  baseMtime: number;
  draft: DraftText;
  /** The whole text as last read or written; the serialisation style is derived from it. */
  styleSource: string;
  baseline: Baseline;
  sizeBytes: number;
  plainText: boolean;
  /** Edited since last read or written. Only reading or writing makes it clean again. */
  dirty: boolean;
}

export interface LoadedDocument {
  document: ActiveDocument;
  /** The body could not be parsed for the rich editor. */
  parseFailed: boolean;
}

const EMPTY_BASELINE = (body: string): Baseline => ({ body, spans: [], blocks: [] });

/** Splits a file's text: plain text is all body, Markdown loses its front matter to the draft. */
export function splitDocumentText(content: string, plainText: boolean): DraftText {
  return plainText ? { frontmatter: null, body: content } : splitFrontMatter(content);
}

/** Does ahead, in a task of its own, the part of `loadDocument` for `content` that walks a long
 *  text whole (see `prepareLongText`). */
export function prepareToLoad(path: string | null, content: string): void {
  if (!isPlainTextPath(path)) prepareLongText(splitDocumentText(content, false).body);
}

/** The document for a text read from disk (or just written), clean. */
export function loadDocument(
  path: string | null,
  content: string,
  mtime: number,
  size: number,
  plainText: boolean = isPlainTextPath(path),
  /** A baseline to keep instead of parsing the text again (see `baselineAfterSave`). */
  kept?: Baseline,
): LoadedDocument {
  const draft = splitDocumentText(content, plainText);
  let baseline = EMPTY_BASELINE(draft.body);
  let parseFailed = false;
  if (kept && !plainText) baseline = kept;
  else if (!plainText) {
    const parsed = buildBaseline(draft.body);
    baseline = parsed.baseline;
    parseFailed = !parsed.ok;
  }
  return {
    document: {
      path,
      baseMtime: mtime,
      draft,
      styleSource: content,
      baseline,
      sizeBytes: size,
      plainText,
      dirty: false,
    },
    parseFailed,
  };
}

/**
 * The baseline a document keeps after it was saved, or undefined when the saved text is to be read
 * anew. A long document whose far parts were never parsed keeps the baseline it was opened with:
 * its unchanged blocks are still copied from the text as first read (the same bytes), and nothing
 * is parsed, where reading the saved text anew would have every far part parsed at the next save.
 */
export function baselineAfterSave(
  before: ActiveDocument,
  plainText: boolean,
): Baseline | undefined {
  return !plainText && !before.plainText && holdsFarParts(before.baseline)
    ? before.baseline
    : undefined;
}

export function untitledDocument(): ActiveDocument {
  return loadDocument(null, '', 0, 0, false).document;
}

/** A document is edited once; nothing but a read or a write clears the mark. */
export function markDirty(document: ActiveDocument): ActiveDocument {
  return document.dirty ? document : { ...document, dirty: true };
}

/** An untitled, clean, empty document: a new open may take its tab. */
export function isReplaceable(document: ActiveDocument | null): boolean {
  return (
    document !== null && document.path === null && !document.dirty && document.draft.body === ''
  );
}

/** What the rich editor offers to the current-text rule. */
export interface RichTextSource {
  flushPendingInput(): void;
  getDocument(): PMNode | null;
}

/** Where the live text of the active document is at the moment it is asked for. */
export interface BodySources {
  /** Any editor changed the text since it was loaded into the editors; if not, the draft is current. */
  edited: boolean;
  /** The source editor shows the text (source or split mode). */
  sourceShown: boolean;
  /** The source editor's exact text, when it holds one. */
  sourceText: string | null;
  parseFailed: boolean;
  /** The last edit in split mode was made in the source editor. */
  lastInputInSource: boolean;
  sourceOnly: boolean;
  rich: RichTextSource | null;
}

/** The rich editor's content written against the baseline, unchanged blocks copied as read. */
export function serializeRich(document: ActiveDocument, doc: PMNode): string {
  return serializeIncremental(doc, document.baseline, detectMarkdownStyle(document.styleSource));
}

/** The body the active document holds now, or null when no editor can give it. */
export function currentBody(document: ActiveDocument, sources: BodySources): string | null {
  if (!sources.edited) return document.draft.body;
  if ((sources.parseFailed || sources.sourceOnly) && sources.sourceText !== null)
    return sources.sourceText;
  if (!sources.rich) return sources.sourceText;
  sources.rich.flushPendingInput();
  if (sources.sourceShown && sources.lastInputInSource && sources.sourceText !== null)
    return sources.sourceText;
  if (!document.dirty) return document.draft.body;
  const doc = sources.rich.getDocument();
  return doc ? serializeRich(document, doc) : null;
}

/** The whole file text for a body: front matter joined back (plain text is written as it is). */
export function joinDocumentText(document: ActiveDocument, body: string): string {
  if (document.plainText) return body;
  return assembleDocumentText({ frontmatter: document.draft.frontmatter, body });
}

/** The text to write, refusing a join that lost a non-empty body instead of truncating the file. */
export function textToWrite(document: ActiveDocument, body: string): string {
  const text = joinDocumentText(document, body);
  if (text === '' && body !== '') {
    throw new FsFailure({
      code: 'short_write',
      message: 'body did not survive serialization',
      vars: { expected: body.length, actual: 0 },
    });
  }
  return text;
}

/** Lines taken by the front matter: the line numbers editors report start after them. */
export function frontMatterLines(document: ActiveDocument): number {
  return frontMatterLineCount(document.draft.frontmatter);
}

// Counted again on every caret move and status update: the last text's count is kept (a long text
// as read is the same string each time).
let counted: { text: string; lines: number } | null = null;

/** Number of lines of a text counted the way the editors count them (CRLF is one break). */
export function lineCount(text: string): number {
  if (counted?.text === text) return counted.lines;
  let lines = 1;
  if (text.indexOf('\r') < 0) {
    for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) lines++;
  } else {
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (c === 10) lines++;
      else if (c === 13) {
        lines++;
        if (text.charCodeAt(i + 1) === 10) i++;
      }
    }
  }
  counted = { text, lines };
  return lines;
}
