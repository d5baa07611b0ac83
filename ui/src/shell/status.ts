// The feedback records of the shell: status messages and the error banner.
import { isHostError } from '../host-adapter/host-error';

/** One message key with its values. */
export interface MessageRef {
  key: string;
  values?: Record<string, unknown>;
}

export interface Banner {
  /** The host error's code, or "unknown". */
  code: string;
  cause: unknown;
}

export function bannerOf(error: unknown): Banner {
  return { code: isHostError(error) ? error.code : 'unknown', cause: error };
}
