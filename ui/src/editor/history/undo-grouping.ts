import type { Transaction } from 'prosemirror-state';
import { ReplaceStep } from 'prosemirror-transform';

/** A transaction that only inserts text at one point. */
interface TextInsertion {
  from: number;
  end: number;
  last: string;
}

function textInsertion(tr: Transaction): TextInsertion | null {
  if (tr.steps.length !== 1) return null;
  const step = tr.steps[0];
  if (!(step instanceof ReplaceStep) || step.from !== step.to) return null;
  const { content, openStart, openEnd } = step.slice;
  if (openStart !== 0 || openEnd !== 0 || content.childCount === 0) return null;
  let text = '';
  for (let i = 0; i < content.childCount; i++) {
    const child = content.child(i);
    if (!child.isText) return null;
    text += child.text;
  }
  return { from: step.from, end: step.from + text.length, last: text[text.length - 1] };
}

/**
 * Decides where undo groups begin: each word typed is one step, and every
 * other change (deletions, formatting, structure, pastes) is a step of its own.
 */
export class UndoGrouping {
  private previous: TextInsertion | null = null;

  /** True when `tr` must start a new undo group. */
  startsGroup(tr: Transaction): boolean {
    if (tr.getMeta('paste')) return true;
    const insertion = textInsertion(tr);
    const previous = this.previous;
    if (!insertion || !previous) return true;
    if (/\s/.test(previous.last)) return true;
    return insertion.from !== previous.end;
  }

  /** Records a document-changing transaction that was applied. */
  observe(tr: Transaction): void {
    this.previous = tr.getMeta('paste') ? null : textInsertion(tr);
  }
}
