// A long text just read is shown in a task of its own: reading it and drawing the editor over it
// would together keep the window from answering for longer than either alone.
import { afterNextPaint } from '../editor';

/** Texts from this length on are shown after a frame. */
export const PACED_OPEN_CHARS = 512 * 1024;
/** A frame that does not come (a hidden window draws none) is waited for this long at most. */
const PACED_OPEN_WAIT_MS = 100;

/** Resolves at once for a short text; for a long one, once a frame was painted. */
export function afterReading(body: string): Promise<void> {
  if (body.length < PACED_OPEN_CHARS) return Promise.resolve();
  return new Promise((resolve) => void afterNextPaint(resolve, PACED_OPEN_WAIT_MS));
}
