import type { HostAdapter } from '../host-adapter/host-adapter';
import type { DirEntry, FolderScan } from '../host-adapter/types';
import { foldersBelowRoot } from './tree-paths';

export interface FileTreeState {
  root: string | null;
  /** Loaded entries by folder path, in listing order. */
  entries: ReadonlyMap<string, readonly DirEntry[]>;
  expanded: readonly string[];
  loading: ReadonlySet<string>;
  errors: ReadonlyMap<string, unknown>;
  refreshing: boolean;
  /** The file-name scan for the current root, show-all flag and retry count. */
  scan: FolderScan | null;
  scanError: unknown;
}

const EMPTY: FileTreeState = {
  root: null,
  entries: new Map(),
  expanded: [],
  loading: new Set(),
  errors: new Map(),
  refreshing: false,
  scan: null,
  scanError: null,
};

/**
 * The file tree of the workspace root, filled one folder at a time. Every
 * listing and scan that arrives for an older root (or an older scan request)
 * is dropped.
 */
export class FileTreeModel {
  private state: FileTreeState = EMPTY;
  private revealed: string | null = null;
  private scanKey: string | null = null;
  private scanArgs: { showAll: boolean; retry: number } | null = null;
  private readonly pending = new Map<string, Promise<readonly DirEntry[]>>();
  private readonly listeners = new Set<(state: FileTreeState) => void>();

  constructor(
    private readonly host: HostAdapter,
    onChange?: (state: FileTreeState) => void,
  ) {
    if (onChange) this.listeners.add(onChange);
  }

  current = (): FileTreeState => this.state;

  /** Calls the listener after every change; returns the function that stops it. */
  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** A new root: forget everything, expand the root alone and load it. */
  setRoot(root: string | null): void {
    if (root === this.state.root) return;
    this.pending.clear();
    this.revealed = null;
    this.scanKey = null;
    this.scanArgs = null;
    this.set({ ...EMPTY, root, expanded: root === null ? [] : [root] });
    if (root !== null) void this.load(root);
  }

  /** Expands a collapsed folder (loading it the first time) or collapses it. */
  toggle(folder: string): void {
    const open = this.state.expanded.includes(folder);
    this.set({
      ...this.state,
      expanded: open
        ? this.state.expanded.filter((path) => path !== folder)
        : [...this.state.expanded, folder],
    });
    if (!open && !this.state.entries.has(folder)) void this.load(folder);
  }

  /** Lists a folder; the error, if any, is kept in place of its children. */
  load(folder: string): Promise<readonly DirEntry[]> {
    const running = this.pending.get(folder);
    if (running) return running;
    const root = this.state.root;
    const loading = new Set(this.state.loading).add(folder);
    const errors = new Map(this.state.errors);
    errors.delete(folder);
    this.set({ ...this.state, loading, errors });
    const request = this.host
      .listDir(folder)
      .then(
        (entries) => ({ entries, error: null as unknown }),
        (error: unknown) => ({ entries: [] as DirEntry[], error }),
      )
      .then(({ entries, error }) => {
        if (this.pending.get(folder) !== request || this.state.root !== root) return entries;
        this.pending.delete(folder);
        const loaded = new Map(this.state.entries).set(folder, entries);
        const stillLoading = new Set(this.state.loading);
        stillLoading.delete(folder);
        const failures = new Map(this.state.errors);
        if (error !== null) failures.set(folder, error);
        this.set({ ...this.state, entries: loaded, loading: stillLoading, errors: failures });
        return entries;
      });
    this.pending.set(folder, request);
    return request;
  }

  /** Lists again the root, every expanded folder and every loaded one, all at once. */
  async refresh(rescan: boolean): Promise<void> {
    const root = this.state.root;
    if (root === null || this.state.refreshing) return;
    const folders = new Set<string>([root, ...this.state.expanded, ...this.state.entries.keys()]);
    this.pending.clear();
    if (rescan) this.scanKey = null;
    this.set({
      ...this.state,
      entries: new Map(),
      loading: new Set(),
      errors: new Map(),
      refreshing: true,
      scan: rescan ? null : this.state.scan,
      scanError: rescan ? null : this.state.scanError,
    });
    // The panel asked for the scan it shows; it is made again for the same
    // settings, since nothing else would ask.
    if (rescan && this.scanArgs) this.ensureScan(this.scanArgs.showAll, this.scanArgs.retry);
    await Promise.all([...folders].map((folder) => this.load(folder)));
    if (this.state.root === root) this.set({ ...this.state, refreshing: false });
  }

  /** Opens the folders down to the active document, once per document and root. */
  async reveal(path: string | null): Promise<void> {
    const root = this.state.root;
    if (root === null || path === null || path === this.revealed) return;
    const folders = foldersBelowRoot(path, root);
    if (folders === null) return;
    this.revealed = path;
    const walked = [root];
    let folder = root;
    for (const name of folders) {
      const entries = this.state.entries.get(folder) ?? (await this.load(folder));
      if (this.state.root !== root) return;
      const child = entries.find((entry) => entry.isDir && entry.name === name);
      if (!child) break;
      folder = child.path;
      walked.push(folder);
      if (!this.state.entries.has(folder)) await this.load(folder);
      if (this.state.root !== root) return;
    }
    const expanded = [...this.state.expanded];
    for (const path of walked) if (!expanded.includes(path)) expanded.push(path);
    this.set({ ...this.state, expanded });
  }

  /** Scans the root for the file-name search once per root, show-all flag and retry count. */
  ensureScan(showAll: boolean, retry: number): void {
    const root = this.state.root;
    if (root === null) return;
    const key = JSON.stringify([root, showAll, retry]);
    this.scanArgs = { showAll, retry };
    if (key === this.scanKey) return;
    this.scanKey = key;
    this.set({ ...this.state, scan: null, scanError: null });
    this.host.searchDir(root, !showAll).then(
      (scan) => {
        if (this.scanKey === key) this.set({ ...this.state, scan });
      },
      (scanError: unknown) => {
        if (this.scanKey === key) this.set({ ...this.state, scanError });
      },
    );
  }

  private set(state: FileTreeState): void {
    this.state = state;
    for (const listener of Array.from(this.listeners)) listener(state);
  }
}
