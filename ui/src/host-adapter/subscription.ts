import type { Unsubscribe } from './types';

/**
 * Subscribes with a stop function that is usable at once, even before the
 * registration has completed: a stop that comes first drops every later
 * delivery and undoes the registration as soon as it completes.
 */
export function holdSubscription<A extends unknown[], R>(
  register: (deliver: (...args: A) => R | undefined) => Promise<Unsubscribe>,
  handler: (...args: A) => R,
  onFailure?: (error: unknown) => void,
): Unsubscribe {
  let stopped = false;
  let undo: Unsubscribe | null = null;
  register((...args) => (stopped ? undefined : handler(...args))).then(
    (stop) => {
      if (stopped) stop();
      else undo = stop;
    },
    (error: unknown) => {
      if (!stopped) onFailure?.(error);
    },
  );
  return () => {
    if (stopped) return;
    stopped = true;
    undo?.();
    undo = null;
  };
}
