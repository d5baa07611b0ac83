/** The record a failed host command rejects with. */
export interface HostError {
  code: string;
  /** The host's own (Chinese) wording; shown only for codes the UI does not know. */
  message: string;
  /** The file's time on disk, sent with `conflict`. */
  actualMtime?: number;
  vars?: Record<string, unknown>;
}

/** Any object with a text `code` and a text `message` is handled as a host error. */
export function isHostError(value: unknown): value is HostError {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Record<string, unknown>;
  return typeof record.code === 'string' && typeof record.message === 'string';
}

/**
 * A failure found on the UI side that must look exactly like a host error,
 * so every consumer handles both through the same path.
 */
export class FsFailure extends Error implements HostError {
  readonly code: string;
  readonly actualMtime?: number;
  readonly vars: Record<string, unknown>;

  constructor(record: HostError) {
    super(record.message);
    this.name = 'FsFailure';
    this.code = record.code;
    if (record.actualMtime !== undefined) this.actualMtime = record.actualMtime;
    this.vars = { ...(record.vars ?? {}) };
  }
}
