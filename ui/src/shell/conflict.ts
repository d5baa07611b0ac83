// Disk changes the active document did not make: which watcher events count, and what the user may do.
import type { FileChangedEvent } from '../host-adapter/types';
import { samePath } from './paths';

export interface ConflictRecord {
  kind: 'modified' | 'deleted';
  /** Found by a failed write, or by the file watcher. */
  source: 'save' | 'watch';
  /** The disk time when known. */
  mtime: number | null;
}

/** Disk times the shell already knows of; an event at one of them is no news. */
export interface KnownTimes {
  path: string | null;
  baseMtime: number;
  lastKnown: number | null;
  acknowledged: number | null;
}

/**
 * The conflict a watcher event stands for, or null when it is to be ignored: another file, our own
 * write's echo, or a time the user has already chosen to keep.
 */
export function conflictFromEvent(
  event: FileChangedEvent,
  known: KnownTimes,
): ConflictRecord | null {
  if (known.path === null || !samePath(event.path, known.path)) return null;
  if (!event.exists) return { kind: 'deleted', source: 'watch', mtime: null };
  const mtime = event.mtime;
  if (
    mtime !== null &&
    (mtime === known.baseMtime || mtime === known.lastKnown || mtime === known.acknowledged)
  )
    return null;
  return { kind: 'modified', source: 'watch', mtime };
}

export type ConflictAction = 'reload' | 'keep' | 'overwrite' | 'saveAs';

/** The banner's buttons in order, the primary one marked; a watcher's modified conflict is a question. */
export function bannerActions(
  conflict: ConflictRecord,
): { action: ConflictAction; primary: boolean }[] {
  if (conflict.kind === 'deleted')
    return [
      { action: 'keep', primary: false },
      { action: 'saveAs', primary: true },
    ];
  return [
    { action: 'reload', primary: false },
    { action: 'overwrite', primary: true },
    { action: 'saveAs', primary: false },
  ];
}

/** A modified conflict the watcher found is asked as a modal question instead of a banner. */
export function isAskedAsQuestion(conflict: ConflictRecord): boolean {
  return conflict.kind === 'modified' && conflict.source === 'watch';
}
