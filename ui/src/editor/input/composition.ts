import type { Transaction } from 'prosemirror-state';

/** Metadata that marks a transaction as the user's own typing. */
export function isUserInput(tr: Transaction): boolean {
  return (
    tr.getMeta('uiEvent') !== undefined ||
    tr.getMeta('inputType') !== undefined ||
    tr.getMeta('composition') !== undefined
  );
}

/**
 * Counts open input-method compositions and holds back programmatic
 * transactions while one is open, so text being composed is never torn up.
 */
export class CompositionTracker {
  private open = 0;
  private deferred: Transaction[] = [];
  private pendingReplacement: (() => void) | null = null;
  caretAtStart = 0;
  sizeAtStart = 0;

  get composing(): boolean {
    return this.open > 0;
  }

  start(): void {
    this.open++;
  }

  /** Closes one composition; true when it was the last one open. */
  end(): boolean {
    if (this.open === 0) return false;
    this.open--;
    return this.open === 0;
  }

  defer(tr: Transaction): void {
    this.deferred.push(tr);
  }

  /** A whole-document replacement waiting for the composition to end. */
  deferReplacement(run: () => void): void {
    this.pendingReplacement = run;
  }

  /** Takes what was held back: deferred transactions first, then the replacement. */
  takeDeferred(): { transactions: Transaction[]; replacement: (() => void) | null } {
    const out = { transactions: this.deferred, replacement: this.pendingReplacement };
    this.deferred = [];
    this.pendingReplacement = null;
    return out;
  }
}
