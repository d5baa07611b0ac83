// The feedback records of the shell: status messages and the error banner.
import { isHostError } from '../host-adapter/host-error';

/** One message key with its values. */
export interface MessageRef {
  key: string;
  values?: Record<string, unknown>;
}

export interface Banner {
  /** The host error's code, or "unknown"; for a notice, the notice's name. */
  code: string;
  cause: unknown;
  /** A notice from the program itself: a message key shown instead of a described error. */
  message?: string;
}

export function bannerOf(error: unknown): Banner {
  return { code: isHostError(error) ? error.code : 'unknown', cause: error };
}
