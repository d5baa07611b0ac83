/** The object the desktop host injects into the page before any script runs. */
export interface HostBridge {
  readonly version: number;
  /** Runs a host command; rejects with a `HostError` record or a plain text. */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Calls a shell service (dialogs, opener, window) outside the command catalogue. */
  shell(operation: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Registers a listener for a host event; returns its id. */
  listen(event: string, callback: (payload: unknown) => void): number;
  unlisten(id: number): void;
}

declare global {
  interface Window {
    __ZARVEL__?: HostBridge;
  }
}

export function findHostBridge(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__ZARVEL__;
}
