import type { HostAdapter } from '../host-adapter/host-adapter';
import type { SearchBatch, SearchMatch, Unsubscribe } from '../host-adapter/types';

/** Typing settles for this long before the host is asked to search. */
export const SEARCH_DEBOUNCE_MS = 220;

export interface ContentSearchView {
  id: number;
  matches: readonly SearchMatch[];
  scanned: number;
  searching: boolean;
  done: boolean;
  truncated: boolean;
  error: unknown;
}

export interface SearchTimers {
  set(task: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const pageTimers: SearchTimers = {
  set: (task, ms) => setTimeout(task, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** No search yet. */
export const NO_SEARCH: ContentSearchView = {
  id: 0,
  matches: [],
  scanned: 0,
  searching: false,
  done: false,
  truncated: false,
  error: null,
};

/**
 * The search panel's side of a content search: every change of root, query or
 * case flag starts a new numbered search (debounced) and cancels the old one;
 * batches of any other number are dropped.
 */
export class ContentSearch {
  private view: ContentSearchView = NO_SEARCH;
  private timer: unknown = null;
  private unsubscribe: Unsubscribe | null = null;
  private disposed = false;
  private key: string | null = null;

  constructor(
    private readonly host: HostAdapter,
    private readonly onChange: (view: ContentSearchView) => void,
    private readonly timers: SearchTimers = pageTimers,
  ) {
    void host
      .onSearchResults((batch) => this.receive(batch))
      .then((stop) => {
        if (this.disposed) stop();
        else this.unsubscribe = stop;
      });
  }

  current(): ContentSearchView {
    return this.view;
  }

  /** Takes the panel's inputs; only a change of any of them starts a search. */
  update(root: string | null, query: string, caseSensitive: boolean): void {
    const trimmed = query.trim();
    const key = JSON.stringify([root, trimmed, caseSensitive]);
    if (key === this.key || this.disposed) return;
    this.key = key;
    this.stopTimer();
    const id = this.view.id + 1;
    const searching = root !== null && trimmed !== '';
    this.set({
      id,
      matches: [],
      scanned: 0,
      searching,
      done: false,
      truncated: false,
      error: null,
    });
    void this.host.cancelSearch().catch(() => {});
    if (!searching) return;
    this.timer = this.timers.set(() => {
      this.timer = null;
      if (this.view.id !== id) return;
      this.host.searchContent(id, root, trimmed, caseSensitive).catch((error: unknown) => {
        if (this.view.id === id) this.set({ ...this.view, searching: false, done: true, error });
      });
    }, SEARCH_DEBOUNCE_MS);
  }

  /** The panel goes away: no timer, no search, no more batches. */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.stopTimer();
    void this.host.cancelSearch().catch(() => {});
    this.unsubscribe?.();
  }

  private receive(batch: SearchBatch): void {
    if (this.disposed || batch.id !== this.view.id) return;
    this.set({
      ...this.view,
      matches: batch.matches.length ? [...this.view.matches, ...batch.matches] : this.view.matches,
      scanned: batch.scanned,
      done: batch.done,
      truncated: batch.truncated,
      searching: !batch.done,
    });
  }

  private stopTimer(): void {
    if (this.timer !== null) this.timers.clear(this.timer);
    this.timer = null;
  }

  private set(view: ContentSearchView): void {
    this.view = view;
    this.onChange(view);
  }
}

export interface MatchGroup {
  path: string;
  matches: SearchMatch[];
}

/** Matches grouped by file, groups in order of their first match. */
export function groupByPath(matches: readonly SearchMatch[]): MatchGroup[] {
  const groups = new Map<string, MatchGroup>();
  for (const match of matches) {
    let group = groups.get(match.path);
    if (!group) groups.set(match.path, (group = { path: match.path, matches: [] }));
    group.matches.push(match);
  }
  return [...groups.values()];
}
