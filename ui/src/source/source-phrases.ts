// The texts CodeMirror shows in the source pane (search panel, go to line),
// taken from the interface's message table.
import { EditorState, type Extension } from '@codemirror/state';

const PHRASE_KEYS: Record<string, string> = {
  Find: 'source.find',
  Replace: 'source.replace',
  next: 'source.findNext',
  previous: 'source.findPrevious',
  all: 'source.findAll',
  'match case': 'source.matchCase',
  'by word': 'source.byWord',
  regexp: 'source.regexp',
  replace: 'source.replaceOne',
  'replace all': 'source.replaceAll',
  close: 'source.close',
  'Go to line': 'source.goToLine',
  go: 'source.go',
  'current match': 'source.currentMatch',
  'on line': 'source.onLine',
  'replaced match on line $': 'source.replacedOne',
  'replaced $ matches': 'source.replacedMany',
  'Selection deleted': 'source.selectionDeleted',
  'Control character': 'source.controlCharacter',
};

export type Translate = (key: string) => string;

export function sourcePhrases(t: Translate): Extension {
  const phrases: Record<string, string> = {};
  for (const [phrase, key] of Object.entries(PHRASE_KEYS)) phrases[phrase] = t(key);
  return EditorState.phrases.of(phrases);
}
