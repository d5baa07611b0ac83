import { describe, expect, test } from 'vitest';
import { EditorState } from 'prosemirror-state';
import { markdownToDocument } from '../markdown';
import {
  currentBody,
  lineCount,
  loadDocument,
  markDirty,
  serializeRich,
  textToWrite,
  type BodySources,
} from './document';

const CRLF_FILE =
  '---\r\ntitle: Notes\r\n---\r\n# Notes\r\n\r\nFirst  paragraph, *kept*   as written.\r\n\r\nSecond paragraph.\r\n\r\n- a\r\n- b\r\n';

/** Replaces the text of the top-level block `index` in a real editor state. */
function editBlock(body: string, index: number, text: string) {
  let state = EditorState.create({ doc: markdownToDocument(body) });
  let pos = 0;
  for (let i = 0; i < index; i++) pos += state.doc.child(i).nodeSize;
  const block = state.doc.child(index);
  state = state.apply(state.tr.insertText(text, pos + 1, pos + block.nodeSize - 1));
  return state.doc;
}

describe('the document as read', () => {
  test('front matter is split off and the whole text kept as the style source', () => {
    const { document, parseFailed } = loadDocument('/d/notes.md', CRLF_FILE, 5, 123);
    expect(parseFailed).toBe(false);
    expect(document.draft.frontmatter?.raw).toBe('---\r\ntitle: Notes\r\n---\r\n');
    expect(document.draft.body.startsWith('# Notes\r\n')).toBe(true);
    expect(document).toMatchObject({
      baseMtime: 5,
      sizeBytes: 123,
      plainText: false,
      dirty: false,
    });
    expect(document.styleSource).toBe(CRLF_FILE);
  });

  test('plain text is all body, with no front matter and no blocks', () => {
    const text = '---\nnot: front matter\n---\nlog line\n';
    const { document } = loadDocument('/d/app.log', text, 1, text.length);
    expect(document.plainText).toBe(true);
    expect(document.draft).toEqual({ frontmatter: null, body: text });
    expect(document.baseline.blocks).toEqual([]);
  });

  test('editing one paragraph rewrites only that paragraph, line endings and front matter kept', () => {
    const { document } = loadDocument('/d/notes.md', CRLF_FILE, 5, 123);
    const doc = editBlock(document.draft.body, 2, 'Second paragraph, edited.');
    const saved = textToWrite(document, serializeRich(markDirty(document), doc));
    expect(saved).toBe(CRLF_FILE.replace('Second paragraph.', 'Second paragraph, edited.'));
  });

  test('a plain-text document is written exactly, without a line break added', () => {
    const { document } = loadDocument('/d/a.txt', 'no break at end', 1, 15);
    expect(textToWrite(document, 'no break at end')).toBe('no break at end');
  });

  test('a join that loses a non-empty body refuses the save', () => {
    const { document } = loadDocument('/d/a.md', 'x\n', 1, 2);
    expect(() => textToWrite(document, '\n\n')).toThrowError(
      expect.objectContaining({ code: 'short_write', vars: { expected: 2, actual: 0 } }),
    );
    expect(textToWrite(document, '')).toBe('');
  });
});

describe('the current text', () => {
  const { document } = loadDocument('/d/notes.md', CRLF_FILE, 5, 123);
  const dirty = markDirty(document);
  const editedDoc = editBlock(document.draft.body, 2, 'Changed.');
  const rich = { flushPendingInput: () => undefined, getDocument: () => editedDoc };
  const base: BodySources = {
    edited: true,
    sourceShown: false,
    sourceText: null,
    parseFailed: false,
    lastInputInSource: false,
    sourceOnly: false,
    rich,
  };
  const richBody = serializeRich(dirty, editedDoc);

  test.each([
    ['unedited since loading: the draft', document, { edited: false }, document.draft.body],
    ['source mode with source text', dirty, { sourceOnly: true, sourceText: 'S' }, 'S'],
    ['parse failure with source text', dirty, { parseFailed: true, sourceText: 'S' }, 'S'],
    ['no rich editor: the source text', dirty, { rich: null, sourceText: 'S' }, 'S'],
    ['no editor at all', dirty, { rich: null }, null],
    [
      'split mode, last edit in the source',
      dirty,
      { sourceShown: true, lastInputInSource: true, sourceText: 'S' },
      'S',
    ],
    [
      'split mode, last edit in the rich editor',
      dirty,
      { sourceShown: true, sourceText: 'S' },
      richBody,
    ],
    ['a clean document: the draft', document, {}, document.draft.body],
    ['a dirty document: the rich content', dirty, {}, richBody],
  ] as const)('%s', (_, doc, patch, expected) => {
    expect(currentBody(doc, { ...base, ...patch })).toBe(expected);
  });
});

describe('line counts', () => {
  test.each([
    ['', 1],
    ['one line', 1],
    ['a\nb\n', 3],
    ['a\r\nb\r\n', 3],
    ['a\rb\rc', 3],
    ['a\r\n\r\nb\nc\rd', 5],
    ['\n\n', 3],
  ])('%j has %i lines, however often it is counted', (text, lines) => {
    // Counted twice, and after another text: the count kept for the last text must not leak.
    expect(lineCount(text)).toBe(lines);
    expect(lineCount(text)).toBe(lines);
    expect(lineCount(`${text}\n`)).toBe(lines + 1);
  });
});
