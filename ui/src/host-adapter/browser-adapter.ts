import { translate } from '../settings/translate';
import { base64ToBytes } from './base64';
import { extensionOf, lastSegment, type KeyValueStorage } from './browser-paths';
import { BrowserRecentList } from './browser-recent';
import { BrowserContentSearch, type SearchTiming } from './browser-search';
import { BrowserFileStore } from './browser-store';
import type { HostAdapter, PageRestart } from './host-adapter';
import { KeyboardDispatch } from './keyboard-dispatch';
import { assertOpenableUrl } from './openable-url';
import type {
  AssocStatus,
  DirEntry,
  FileContent,
  FileStat,
  FolderScan,
  ModelBytes,
  OpenWithClearResult,
  OpenWithResult,
  RecentItem,
  SavedAsset,
  SearchBatch,
  Unsubscribe,
} from './types';

export const PDF_UNAVAILABLE = 'direct PDF export is not available in a browser';

const NO_ASSOCIATION: AssocStatus = {
  supported: false,
  openWithSupported: false,
  registered: false,
  extensions: [],
};

const DOWNLOAD_TYPES: Readonly<Record<string, string>> = {
  html: 'text/html;charset=utf-8',
  htm: 'text/html;charset=utf-8',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
};

const stopNothing: Unsubscribe = () => undefined;

export interface BrowserAdapterOptions {
  storage?: KeyValueStorage | null;
  now?: () => number;
  searchTiming?: SearchTiming;
}

function pageStorage(page: Window): KeyValueStorage | null {
  try {
    return page.localStorage;
  } catch {
    return null;
  }
}

/**
 * The UI in an ordinary browser: documents and the recent list live in local
 * storage, paths are asked for with the prompt box, binary files are
 * downloaded, and desktop-only operations answer with inert results.
 */
export class BrowserHostAdapter implements HostAdapter {
  readonly environment = 'browser' as const;
  readonly store: BrowserFileStore;
  private readonly recent: BrowserRecentList;
  private readonly search: BrowserContentSearch;
  private readonly keyboard = new KeyboardDispatch();
  private readonly now: () => number;

  constructor(
    private readonly page: Window = window,
    options: BrowserAdapterOptions = {},
  ) {
    const storage = options.storage === undefined ? pageStorage(page) : options.storage;
    this.now = options.now ?? Date.now;
    this.store = new BrowserFileStore(storage, this.now);
    this.recent = new BrowserRecentList(storage, (path) => this.store.has(path), this.now);
    this.search = new BrowserContentSearch(this.store, options.searchTiming);
  }

  // Files and folders.

  async authorizePath(): Promise<void> {}

  async read(path: string): Promise<FileContent> {
    return this.store.read(path);
  }

  async stat(path: string): Promise<FileStat> {
    return this.store.stat(path);
  }

  async write(path: string, content: string, expectedMtime?: number | null): Promise<FileStat> {
    return this.store.write(path, content, expectedMtime);
  }

  async writeBytes(path: string, base64: string): Promise<FileStat> {
    const bytes = base64ToBytes(base64);
    const type = DOWNLOAD_TYPES[extensionOf(path)] ?? 'application/octet-stream';
    const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type }));
    try {
      const link = this.page.document.createElement('a');
      link.href = url;
      link.download = lastSegment(path);
      link.rel = 'noopener';
      link.click();
    } finally {
      URL.revokeObjectURL(url);
    }
    return { path, size: bytes.length, mtime: this.now(), isDir: false };
  }

  /** Cancel gives null; so does an empty answer unless empty means the root. */
  private ask(key: string, offered: string, emptyIsAnswer = false): string | null {
    const answer = this.page.prompt(translate(key), offered);
    if (answer === null) return null;
    return answer === '' && !emptyIsAnswer ? null : answer;
  }

  async pickTextFile(): Promise<string | null> {
    const offered = this.store.paths().find((path) => /\.(md|markdown)$/i.test(path)) ?? 'demo.md';
    return this.ask('browser.openPrompt', offered);
  }

  async pickSavePath(defaultPath: string): Promise<string | null> {
    return this.ask('browser.savePrompt', defaultPath);
  }

  async pickImageSavePath(defaultPath: string): Promise<string | null> {
    return this.ask('browser.savePrompt', defaultPath);
  }

  async pickExportPath(defaultPath: string): Promise<string | null> {
    return this.ask('browser.exportPrompt', defaultPath);
  }

  async pickFolder(): Promise<string | null> {
    return this.ask('browser.folderPrompt', '', true);
  }

  async listDir(path: string): Promise<DirEntry[]> {
    return this.store.listDir(path);
  }

  async searchDir(path: string, mdOnly: boolean): Promise<FolderScan> {
    return this.store.searchDir(path, mdOnly);
  }

  // Images, models and assets have no files to come from in a browser.

  async readImage(): Promise<string | null> {
    return null;
  }

  async readRemoteImage(): Promise<string | null> {
    return null;
  }

  async readModel(): Promise<ModelBytes | null> {
    return null;
  }

  async saveDocumentImage(): Promise<SavedAsset | null> {
    return null;
  }

  async saveDocumentModel(): Promise<SavedAsset | null> {
    return null;
  }

  async saveExportAsset(): Promise<FileStat | null> {
    return null;
  }

  // Clipboard, export, printing and the system shell.

  async copyImage(): Promise<boolean> {
    return false;
  }

  async readClipboardImage(): Promise<string | null> {
    return null;
  }

  async readClipboardText(): Promise<string | null> {
    try {
      const text = await this.page.navigator.clipboard.readText();
      return text === '' ? null : text;
    } catch {
      return null;
    }
  }

  async canExportPdfDirect(): Promise<boolean> {
    return false;
  }

  async exportPdf(): Promise<void> {
    throw new Error(PDF_UNAVAILABLE);
  }

  async printWebview(): Promise<void> {
    this.page.print();
  }

  async openExternal(url: string): Promise<void> {
    assertOpenableUrl(url);
    this.page.open(url, '_blank', 'noopener,noreferrer');
  }

  async revealInFolder(): Promise<boolean> {
    return false;
  }

  async takePendingOpen(): Promise<string | null> {
    return null;
  }

  async takePageRestart(): Promise<PageRestart | null> {
    return null;
  }

  // Recent files and file association.

  async recentList(): Promise<RecentItem[]> {
    return this.recent.list();
  }

  async recentPush(path: string): Promise<RecentItem[]> {
    return this.recent.push(path);
  }

  async recentRemove(path: string): Promise<RecentItem[]> {
    return this.recent.remove(path);
  }

  async assocStatus(): Promise<AssocStatus> {
    return { ...NO_ASSOCIATION, extensions: [] };
  }

  async assocSetDefault(): Promise<AssocStatus> {
    return { ...NO_ASSOCIATION, extensions: [] };
  }

  async assocAddOpenWith(): Promise<OpenWithResult> {
    return { supported: false, target: '' };
  }

  async assocClearOpenWith(): Promise<OpenWithClearResult> {
    return { supported: false, removedEntries: 0, clearedDefaults: 0 };
  }

  // Watching and content search.

  async watchFile(): Promise<void> {}

  async unwatchFile(): Promise<void> {}

  async searchContent(
    id: number,
    root: string,
    query: string,
    caseSensitive: boolean,
  ): Promise<void> {
    this.search.start(id, root, query, caseSensitive);
  }

  async cancelSearch(): Promise<void> {
    this.search.cancel();
  }

  // Native menu and window.

  async setTitle(title: string): Promise<void> {
    this.page.document.title = title;
  }

  async setMenuLabels(): Promise<void> {}

  async setMenuChecked(): Promise<void> {}

  async setMenuRecent(): Promise<void> {}

  async setMenuAccelerators(): Promise<void> {}

  setShortcuts(map: Readonly<Record<string, string>>): void {
    this.keyboard.setShortcuts(map);
  }

  async setWindowTheme(): Promise<void> {}

  async closeWindow(): Promise<void> {}

  // Subscriptions: only the keyboard and the simulated search ever deliver.

  onMenuCommand(handler: (commandId: string) => void): Unsubscribe {
    return this.keyboard.attach(this.page, handler);
  }

  async onFileOpenedFromOutside(): Promise<Unsubscribe> {
    return stopNothing;
  }

  async onFileChanged(): Promise<Unsubscribe> {
    return stopNothing;
  }

  async onSearchResults(handler: (batch: SearchBatch) => void): Promise<Unsubscribe> {
    let stopped = false;
    const stop = this.search.subscribe((batch) => {
      if (!stopped) handler(batch);
    });
    return () => {
      stopped = true;
      stop();
    };
  }

  async onFilesDropped(): Promise<Unsubscribe> {
    return stopNothing;
  }

  async onCloseRequested(): Promise<Unsubscribe> {
    return stopNothing;
  }
}
