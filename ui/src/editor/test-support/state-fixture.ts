// Builds editor states from Markdown with the caret or selection written into
// the text, for tests that run commands on real ProseMirror states.
import type { Node as PMNode } from 'prosemirror-model';
import { EditorState, TextSelection, type Command, type Transaction } from 'prosemirror-state';
import { detectMarkdownStyle, markdownToDocument, renderMarkdown } from '../../markdown/index';
import { schema } from '../core/schema-types';

const CARET = '‸';
const OPEN = '«';
const CLOSE = '»';

/** Finds and removes the markers; returns the positions where they stood. */
function takeMarkers(doc: PMNode): { doc: PMNode; marks: Record<string, number> } {
  const marks: Record<string, number> = {};
  let current = doc;
  for (;;) {
    let found: { pos: number; ch: string } | null = null;
    current.descendants((node, pos) => {
      if (found || !node.isText) return !found;
      const m = /[‸«»]/.exec(node.text!);
      if (m) found = { pos: pos + m.index, ch: m[0] };
      return false;
    });
    if (!found) break;
    const { pos, ch } = found as { pos: number; ch: string };
    marks[ch] = pos;
    current = EditorState.create({ doc: current }).tr.delete(pos, pos + 1).doc;
  }
  return { doc: current, marks };
}

/** A state of the Markdown text with the caret at ‸ or the selection «…». */
export function stateOf(markdown: string): EditorState {
  return withMarkers(markdownToDocument(markdown));
}

/**
 * A state whose first paragraphs hold `typed` literally (paragraphs split
 * at blank lines), as if just typed, followed by the blocks of `markdown`.
 */
export function typedState(typed: string, markdown = ''): EditorState {
  const paragraphs = typed
    .split('\n\n')
    .map((t) => schema.nodes.paragraph.create(null, t ? schema.text(t) : null));
  const rest: PMNode[] = [];
  if (markdown) markdownToDocument(markdown).forEach((b) => rest.push(b));
  return withMarkers(schema.nodes.doc.create(null, [...paragraphs, ...rest]));
}

function withMarkers(source: PMNode): EditorState {
  const { doc, marks } = takeMarkers(source);
  const state = EditorState.create({ doc, schema });
  let selection;
  if (OPEN in marks && CLOSE in marks) {
    selection = TextSelection.create(doc, marks[OPEN], marks[CLOSE]);
  } else if (CARET in marks) {
    selection = TextSelection.create(doc, marks[CARET]);
  } else {
    selection = TextSelection.atStart(doc);
  }
  return state.apply(state.tr.setSelection(selection));
}

export function markdownOf(state: EditorState): string {
  return renderMarkdown(state.doc, detectMarkdownStyle(''));
}

/** Runs a command; returns the new state, or null when it did not apply. */
export function run(command: Command, state: EditorState): EditorState | null {
  let next: EditorState | null = null;
  const applied = command(state, (tr: Transaction) => {
    next = state.apply(tr);
  });
  if (!applied) return null;
  return next ?? state;
}

/** Markdown of the state with the caret written back as ‸. */
export function markdownWithCaret(state: EditorState): string {
  const tr = state.tr.insertText(CARET, state.selection.head);
  return renderMarkdown(tr.doc, detectMarkdownStyle(''));
}
