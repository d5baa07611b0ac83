// The modal questions the document manager asks: texts, buttons in order, the focused button and the
// answer that Escape or a click beside the card gives.
import type { MessageRef } from './status';

export interface QuestionButton {
  id: string;
  key: string;
  primary?: boolean;
}

export interface Question {
  serial: number;
  kind: 'unsaved' | 'closeMany' | 'tooLarge' | 'reload';
  title: MessageRef;
  body: MessageRef;
  buttons: QuestionButton[];
  /** The answer that Escape and a click beside the card give. */
  dismissId: string;
  focusId: string;
}

export type QuestionSpec = Omit<Question, 'serial'>;

/** Don't save, cancel, and the saving button (focused). */
function savingButtons(saveKey: string): Pick<QuestionSpec, 'buttons' | 'dismissId' | 'focusId'> {
  return {
    buttons: [
      { id: 'dontSave', key: 'app.dontSave' },
      { id: 'cancel', key: 'app.cancel' },
      { id: 'save', key: saveKey, primary: true },
    ],
    dismissId: 'cancel',
    focusId: 'save',
  };
}

export function unsavedQuestion(name: string): QuestionSpec {
  return {
    kind: 'unsaved',
    title: { key: 'app.unsavedTitle' },
    body: { key: 'app.unsavedBody', values: { name } },
    ...savingButtons('menu.save'),
  };
}

export function closeManyQuestion(count: number, names: string): QuestionSpec {
  return {
    kind: 'closeMany',
    title: { key: 'app.closeManyTitle' },
    body: { key: 'app.closeManyBody', values: { count, names } },
    ...savingButtons('app.saveAll'),
  };
}

export function tooLargeQuestion(path: string, size: string, limit: string): QuestionSpec {
  return {
    kind: 'tooLarge',
    title: { key: 'openTooLarge.title' },
    body: { key: 'openTooLarge.body', values: { path, size, limit } },
    buttons: [
      { id: 'cancel', key: 'openTooLarge.cancel' },
      { id: 'continue', key: 'openTooLarge.continue', primary: true },
    ],
    dismissId: 'cancel',
    focusId: 'cancel',
  };
}

/** Asked when another program changed the file; a dirty document warns and focuses "keep". */
export function reloadQuestion(name: string, dirty: boolean): QuestionSpec {
  return {
    kind: 'reload',
    title: { key: 'external.reloadTitle' },
    body: { key: dirty ? 'external.reloadWarn' : 'external.reloadAsk', values: { name } },
    buttons: [
      { id: 'keep', key: dirty ? 'external.keep' : 'external.reloadLater' },
      { id: 'reload', key: 'external.reload', primary: true },
    ],
    dismissId: 'keep',
    focusId: dirty ? 'keep' : 'reload',
  };
}
