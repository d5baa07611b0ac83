// A long text just read is made a document and shown in tasks of their own: reading it, walking it
// and drawing the editor over it would together keep the window from answering for longer than
// each alone.
import { afterNextPaint } from '../editor';

/** Texts from this length on are shown after a frame. */
export const PACED_OPEN_CHARS = 512 * 1024;
/** A frame that does not come (a hidden window draws none) is waited for this long at most. */
const PACED_OPEN_WAIT_MS = 100;

const painted = () =>
  new Promise<void>((resolve) => void afterNextPaint(resolve, PACED_OPEN_WAIT_MS));

/** Resolves at once for a short text; for a long one, once a frame was painted. */
export function afterReading(body: string): Promise<void> {
  if (body.length < PACED_OPEN_CHARS) return Promise.resolve();
  return painted();
}

/** A warm-up: makes what it warms, and gives back the step that finishes it. */
export type WarmUp = () => () => void;

/** For a long text just read: the warm-up `take` gives out, if any, made and finished after a
 *  painted frame each, in tasks of their own (the first editor of a page would otherwise pay for it
 *  while it is drawn). */
export async function afterWarming(text: string, take: () => WarmUp | null): Promise<void> {
  if (text.length < PACED_OPEN_CHARS) return;
  const warm = take();
  if (!warm) return;
  await painted();
  const finish = warm();
  await painted();
  finish();
}

/** For a long text just read: `prepare` run between two painted frames, in a task of its own
 *  (reading, preparing and making the document each keep the window for a while). */
export async function afterPreparing(text: string, prepare: (text: string) => void): Promise<void> {
  if (text.length < PACED_OPEN_CHARS) return;
  await painted();
  prepare(text);
  await painted();
}
