import type {
  AssocStatus,
  DirEntry,
  ExportKind,
  FileChangedEvent,
  FileContent,
  FileStat,
  FilesDropped,
  FolderScan,
  HostEnvironment,
  ModelBytes,
  OpenWithClearResult,
  OpenWithResult,
  RecentItem,
  RecentMenuItem,
  SavedAsset,
  SearchBatch,
  Unsubscribe,
} from './types';

/**
 * The UI's one door to the host and the window. Failing operations reject with
 * a `HostError` (or `FsFailure`) unless their documentation says they give null
 * or false; a cancelled dialog gives null.
 *
 * Paths chosen by a dialog and folders handed to `listDir` / `searchDir` are
 * authorised by the adapter; every other path must have been authorised by the
 * caller with `authorizePath`.
 */
/** The host loaded the page again after its web process ended. */
export interface PageRestart {
  reason: 'crashed' | 'memory';
}

export interface HostAdapter {
  readonly environment: HostEnvironment;

  // Files and folders.
  authorizePath(path: string): Promise<void>;
  read(path: string): Promise<FileContent>;
  stat(path: string): Promise<FileStat>;
  /** Without `expectedMtime` the write is unconditional; otherwise a different disk time fails `conflict`. */
  write(path: string, content: string, expectedMtime?: number | null): Promise<FileStat>;
  writeBytes(path: string, base64: string): Promise<FileStat>;
  pickTextFile(): Promise<string | null>;
  pickSavePath(defaultPath: string): Promise<string | null>;
  pickImageSavePath(defaultPath: string, label: string, extension: string): Promise<string | null>;
  pickExportPath(defaultPath: string, kind: ExportKind): Promise<string | null>;
  pickFolder(): Promise<string | null>;
  /** Folders first, then files, each by name. */
  listDir(path: string): Promise<DirEntry[]>;
  searchDir(path: string, mdOnly: boolean): Promise<FolderScan>;

  // Images, models and document assets.
  /** A data URL, or null on any failure. */
  readImage(path: string, docPath: string | null): Promise<string | null>;
  readRemoteImage(url: string): Promise<string | null>;
  readModel(path: string, docPath: string | null): Promise<ModelBytes | null>;
  saveDocumentImage(
    docPath: string,
    fileName: string | null,
    base64: string,
  ): Promise<SavedAsset | null>;
  saveDocumentModel(
    docPath: string,
    fileName: string | null,
    base64: string,
  ): Promise<SavedAsset | null>;
  saveExportAsset(exportPath: string, fileName: string, base64: string): Promise<FileStat | null>;

  // Clipboard, export, printing and the system shell.
  /** False on failure. */
  copyImage(pngBase64: string): Promise<boolean>;
  readClipboardImage(): Promise<string | null>;
  readClipboardText(): Promise<string | null>;
  canExportPdfDirect(): Promise<boolean>;
  exportPdf(path: string): Promise<void>;
  printWebview(): Promise<void>;
  openExternal(url: string): Promise<void>;
  /** True when the file manager was asked to show the item; false where there is none. */
  revealInFolder(path: string): Promise<boolean>;
  takePendingOpen(): Promise<string | null>;
  /**
   * Why the host had to load this page again (its web process ended), once;
   * null on an ordinary start. The shell tells the user.
   */
  takePageRestart(): Promise<PageRestart | null>;

  // Recent files and file association.
  recentList(): Promise<RecentItem[]>;
  recentPush(path: string): Promise<RecentItem[]>;
  recentRemove(path: string): Promise<RecentItem[]>;
  assocStatus(): Promise<AssocStatus>;
  assocSetDefault(): Promise<AssocStatus>;
  assocAddOpenWith(): Promise<OpenWithResult>;
  assocClearOpenWith(): Promise<OpenWithClearResult>;

  // Watching and content search.
  watchFile(path: string): Promise<void>;
  unwatchFile(): Promise<void>;
  searchContent(id: number, root: string, query: string, caseSensitive: boolean): Promise<void>;
  cancelSearch(): Promise<void>;

  // Native menu and window.
  setTitle(title: string): Promise<void>;
  setMenuLabels(labels: Readonly<Record<string, string>>): Promise<void>;
  setMenuChecked(ids: readonly string[]): Promise<void>;
  setMenuRecent(items: readonly RecentMenuItem[]): Promise<void>;
  setMenuAccelerators(map: Readonly<Record<string, string | null>>): Promise<void>;
  /** Replaces the keyboard map from canonical accelerator to command id. */
  setShortcuts(map: Readonly<Record<string, string>>): void;
  setWindowTheme(dark: boolean): Promise<void>;
  /** Closes the window for good, after the UI has agreed to. */
  closeWindow(): Promise<void>;

  // Subscriptions. Each stop function may be called any number of times.
  /** Native menu activations and keyboard shortcuts, as command ids. */
  onMenuCommand(handler: (commandId: string) => void): Unsubscribe;
  onFileOpenedFromOutside(handler: (path: string) => void): Promise<Unsubscribe>;
  onFileChanged(handler: (event: FileChangedEvent) => void): Promise<Unsubscribe>;
  onSearchResults(handler: (batch: SearchBatch) => void): Promise<Unsubscribe>;
  onFilesDropped(handler: (drop: FilesDropped) => void): Promise<Unsubscribe>;
  /** The handler returns true to keep the window open; the UI then calls `closeWindow` itself. */
  onCloseRequested(handler: () => boolean): Promise<Unsubscribe>;
}
