import type { HostBridge } from './bridge';
import {
  exportFilters,
  openTextFilters,
  saveDocumentFilters,
  type DialogFilter,
} from './dialog-filters';
import type { HostAdapter, PageRestart } from './host-adapter';
import { KeyboardDispatch } from './keyboard-dispatch';
import { sortListing } from './listing-order';
import { assertOpenableUrl } from './openable-url';
import type {
  CommandArgs,
  CommandName,
  ShellOperationArgs,
  ShellOperationName,
} from './protocol.generated';
import { HostEvent, ShellEvent, ShellOperation } from './shell-protocol';
import { translate } from '../settings/translate';
import type {
  AssocStatus,
  DirEntry,
  ExportKind,
  FileChangedEvent,
  FileContent,
  FileStat,
  FilesDropped,
  FolderScan,
  ModelBytes,
  OpenWithClearResult,
  OpenWithResult,
  RecentItem,
  RecentMenuItem,
  SavedAsset,
  SearchBatch,
  Unsubscribe,
} from './types';

interface ImageBytes {
  base64: string;
  mime: string;
}

interface DropPayload {
  paths?: unknown;
  x?: unknown;
  y?: unknown;
}

function dataUrl(image: ImageBytes | null): string | null {
  return image ? `data:${image.mime};base64,${image.base64}` : null;
}

/** Commands without arguments may be called without an argument object. */
type ArgsOf<T> = Record<string, never> extends T ? [args?: T] : [args: T];

function pathOrNull(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/** The UI inside the host's web view: every operation is one host command or shell service. */
export class DesktopHostAdapter implements HostAdapter {
  readonly environment = 'desktop' as const;
  private readonly keyboard = new KeyboardDispatch();
  private readonly closeHandlers = new Set<() => boolean>();
  private closeListener: number | null = null;
  /** Serialises turning close interception on and off, so the last request wins on the host. */
  private closeSwitch: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly bridge: HostBridge,
    private readonly page: Window = window,
  ) {}

  /** Names and argument objects are those of the protocol list, checked by the compiler. */
  private invoke<K extends CommandName>(
    command: K,
    ...[args]: ArgsOf<CommandArgs[K]>
  ): Promise<unknown> {
    return this.bridge.invoke(command, args ?? {});
  }

  private shell<K extends ShellOperationName>(
    operation: K,
    ...[args]: ArgsOf<ShellOperationArgs[K]>
  ): Promise<unknown> {
    return this.bridge.shell(operation, args ?? {});
  }

  /** Gives null instead of a failure, for operations whose callers only care whether it worked. */
  private async orNull<T>(pending: Promise<T | null>): Promise<T | null> {
    try {
      return (await pending) ?? null;
    } catch {
      return null;
    }
  }

  // Files and folders.

  async authorizePath(path: string): Promise<void> {
    await this.invoke('authorize_path', { path });
  }

  read(path: string): Promise<FileContent> {
    return this.invoke('fs_read', { path }) as Promise<FileContent>;
  }

  stat(path: string): Promise<FileStat> {
    return this.invoke('fs_stat', { path }) as Promise<FileStat>;
  }

  write(path: string, content: string, expectedMtime?: number | null): Promise<FileStat> {
    return this.invoke('fs_write', {
      path,
      content,
      expectedMtime: expectedMtime ?? null,
    }) as Promise<FileStat>;
  }

  writeBytes(path: string, base64: string): Promise<FileStat> {
    return this.invoke('fs_write_bytes', { path, base64 }) as Promise<FileStat>;
  }

  // The shell authorises the chosen path before it answers; a failed authorisation rejects.
  // The dialogs' titles are the UI's texts, in the current language.
  private async openDialog(
    kind: 'file' | 'folder',
    filters: DialogFilter[],
  ): Promise<string | null> {
    const title = translate(kind === 'folder' ? 'dialog.openFolderTitle' : 'dialog.openTitle');
    return pathOrNull(await this.shell(ShellOperation.openDialog, { kind, title, filters }));
  }

  private async saveDialog(defaultPath: string, filters: DialogFilter[]): Promise<string | null> {
    const title = translate('dialog.saveTitle');
    return pathOrNull(await this.shell(ShellOperation.saveDialog, { title, defaultPath, filters }));
  }

  pickTextFile(): Promise<string | null> {
    return this.openDialog('file', openTextFilters());
  }

  pickSavePath(defaultPath: string): Promise<string | null> {
    return this.saveDialog(defaultPath, saveDocumentFilters());
  }

  pickImageSavePath(defaultPath: string, label: string, extension: string): Promise<string | null> {
    return this.saveDialog(defaultPath, [{ name: label, extensions: [extension] }]);
  }

  pickExportPath(defaultPath: string, kind: ExportKind): Promise<string | null> {
    return this.saveDialog(defaultPath, exportFilters(kind));
  }

  pickFolder(): Promise<string | null> {
    return this.openDialog('folder', []);
  }

  async listDir(path: string): Promise<DirEntry[]> {
    await this.authorizePath(path);
    const listing = await (this.invoke('list_dir', { path }) as Promise<{ entries: DirEntry[] }>);
    return sortListing(listing.entries);
  }

  async searchDir(path: string, mdOnly: boolean): Promise<FolderScan> {
    await this.authorizePath(path);
    return (await this.invoke('search_dir', { path, mdOnly })) as FolderScan;
  }

  // Images, models and document assets.

  async readImage(path: string, docPath: string | null): Promise<string | null> {
    return dataUrl(
      await this.orNull(this.invoke('read_image', { path, docPath }) as Promise<ImageBytes>),
    );
  }

  async readRemoteImage(url: string): Promise<string | null> {
    return dataUrl(
      await this.orNull(this.invoke('read_remote_image', { url }) as Promise<ImageBytes | null>),
    );
  }

  async readModel(path: string, docPath: string | null): Promise<ModelBytes | null> {
    const model = await this.orNull(
      this.invoke('read_model', { path, docPath }) as Promise<ModelBytes>,
    );
    return model ? { base64: model.base64, mime: model.mime } : null;
  }

  async saveDocumentImage(
    docPath: string,
    fileName: string | null,
    base64: string,
  ): Promise<SavedAsset | null> {
    return (
      (await (this.invoke('save_document_image', {
        docPath,
        fileName,
        base64,
      }) as Promise<SavedAsset | null>)) ?? null
    );
  }

  async saveDocumentModel(
    docPath: string,
    fileName: string | null,
    base64: string,
  ): Promise<SavedAsset | null> {
    return (
      (await (this.invoke('save_document_model', {
        docPath,
        fileName,
        base64,
      }) as Promise<SavedAsset | null>)) ?? null
    );
  }

  saveExportAsset(exportPath: string, fileName: string, base64: string): Promise<FileStat | null> {
    return this.invoke('save_export_asset', {
      exportPath,
      fileName,
      base64,
    }) as Promise<FileStat | null>;
  }

  // Clipboard, export, printing and the system shell.

  async copyImage(pngBase64: string): Promise<boolean> {
    try {
      await this.invoke('copy_image_to_clipboard', { pngBase64 });
      return true;
    } catch {
      return false;
    }
  }

  async readClipboardImage(): Promise<string | null> {
    return pathOrNull(
      await this.orNull(this.invoke('read_clipboard_image') as Promise<string | null>),
    );
  }

  async readClipboardText(): Promise<string | null> {
    const text = await this.orNull(this.invoke('read_clipboard_text') as Promise<string | null>);
    return typeof text === 'string' ? text : null;
  }

  async canExportPdfDirect(): Promise<boolean> {
    return (await (this.invoke('pdf_can_export_direct') as Promise<boolean>)) === true;
  }

  async exportPdf(path: string): Promise<void> {
    await this.invoke('export_pdf', { path });
  }

  async printWebview(): Promise<void> {
    await this.invoke('print_webview');
  }

  async openExternal(url: string): Promise<void> {
    assertOpenableUrl(url);
    await this.shell(ShellOperation.openUrl, { url });
  }

  async revealInFolder(path: string): Promise<boolean> {
    await this.shell(ShellOperation.revealItems, { paths: [path] });
    return true;
  }

  async takePendingOpen(): Promise<string | null> {
    return pathOrNull(await this.invoke('take_pending_open'));
  }

  async takePageRestart(): Promise<PageRestart | null> {
    const answer = (await this.shell(ShellOperation.takeRestart)) as { reason?: unknown } | null;
    if (!answer || typeof answer !== 'object') return null;
    return { reason: answer.reason === 'memory' ? 'memory' : 'crashed' };
  }

  // Recent files and file association.

  async recentList(): Promise<RecentItem[]> {
    return (await (this.invoke('recent_list', {}) as Promise<{ items: RecentItem[] }>)).items;
  }

  async recentPush(path: string): Promise<RecentItem[]> {
    return (await (this.invoke('recent_push', { path }) as Promise<{ items: RecentItem[] }>)).items;
  }

  async recentRemove(path: string): Promise<RecentItem[]> {
    return (await (this.invoke('recent_remove', { path }) as Promise<{ items: RecentItem[] }>))
      .items;
  }

  assocStatus(): Promise<AssocStatus> {
    return this.invoke('assoc_status') as Promise<AssocStatus>;
  }

  assocSetDefault(): Promise<AssocStatus> {
    return this.invoke('assoc_set_default') as Promise<AssocStatus>;
  }

  assocAddOpenWith(): Promise<OpenWithResult> {
    return this.invoke('assoc_add_open_with') as Promise<OpenWithResult>;
  }

  assocClearOpenWith(): Promise<OpenWithClearResult> {
    return this.invoke('assoc_clear_open_with') as Promise<OpenWithClearResult>;
  }

  // Watching and content search.

  async watchFile(path: string): Promise<void> {
    await this.invoke('watch_file', { path });
  }

  async unwatchFile(): Promise<void> {
    await this.invoke('unwatch_file');
  }

  async searchContent(
    id: number,
    root: string,
    query: string,
    caseSensitive: boolean,
  ): Promise<void> {
    await this.invoke('search_content', { id, root, query, caseSensitive });
  }

  async cancelSearch(): Promise<void> {
    await this.invoke('search_cancel');
  }

  // Native menu and window.

  async setTitle(title: string): Promise<void> {
    await this.shell(ShellOperation.setTitle, { title });
  }

  async setMenuLabels(labels: Readonly<Record<string, string>>): Promise<void> {
    await this.invoke('set_menu_labels', { labels });
  }

  async setMenuChecked(ids: readonly string[]): Promise<void> {
    await this.invoke('set_menu_checked', { checked: ids });
  }

  async setMenuRecent(items: readonly RecentMenuItem[]): Promise<void> {
    await this.invoke('set_menu_recent', { items });
  }

  async setMenuAccelerators(map: Readonly<Record<string, string | null>>): Promise<void> {
    await this.invoke('set_menu_accelerators', { accelerators: map });
  }

  setShortcuts(map: Readonly<Record<string, string>>): void {
    this.keyboard.setShortcuts(map);
  }

  async setWindowTheme(dark: boolean): Promise<void> {
    await this.invoke('set_window_theme', { dark });
  }

  async closeWindow(): Promise<void> {
    await this.shell(ShellOperation.close);
  }

  // Subscriptions.

  /** Listens to one event; deliveries stop the moment the returned function is called. */
  private listen(event: string, deliver: (payload: unknown) => void): Unsubscribe {
    let stopped = false;
    const id = this.bridge.listen(event, (payload) => {
      if (!stopped) deliver(payload);
    });
    return () => {
      if (stopped) return;
      stopped = true;
      this.bridge.unlisten(id);
    };
  }

  onMenuCommand(handler: (commandId: string) => void): Unsubscribe {
    const stopMenu = this.listen(HostEvent.menu, (payload) => handler(String(payload)));
    const stopKeys = this.keyboard.attach(this.page, handler);
    return () => {
      stopMenu();
      stopKeys();
    };
  }

  async onFileOpenedFromOutside(handler: (path: string) => void): Promise<Unsubscribe> {
    return this.listen(HostEvent.openPath, (payload) => handler(String(payload)));
  }

  async onFileChanged(handler: (event: FileChangedEvent) => void): Promise<Unsubscribe> {
    return this.listen(HostEvent.fsChanged, (payload) => handler(payload as FileChangedEvent));
  }

  async onSearchResults(handler: (batch: SearchBatch) => void): Promise<Unsubscribe> {
    return this.listen(HostEvent.searchResults, (payload) => handler(payload as SearchBatch));
  }

  async onFilesDropped(handler: (drop: FilesDropped) => void): Promise<Unsubscribe> {
    return this.listen(ShellEvent.fileDrop, (payload) => {
      const drop = (payload ?? {}) as DropPayload;
      const paths = Array.isArray(drop.paths)
        ? drop.paths.filter((p) => typeof p === 'string')
        : [];
      if (paths.length === 0) return;
      const ratio = this.page.devicePixelRatio > 0 ? this.page.devicePixelRatio : 1;
      const x = Number(drop.x) || 0;
      const y = Number(drop.y) || 0;
      handler({ paths, position: { x: x / ratio, y: y / ratio } });
    });
  }

  /**
   * While any handler is registered the host holds every close request and asks
   * the page; a request no handler vetoes closes the window.
   */
  async onCloseRequested(handler: () => boolean): Promise<Unsubscribe> {
    let stopped = false;
    this.closeHandlers.add(handler);
    if (this.closeListener === null) {
      this.closeListener = this.bridge.listen(ShellEvent.closeRequested, () => this.offerClose());
    }
    try {
      await this.switchCloseInterception();
    } catch (error) {
      this.removeCloseHandler(handler);
      throw error;
    }
    return () => {
      if (stopped) return;
      stopped = true;
      this.removeCloseHandler(handler);
    };
  }

  private removeCloseHandler(handler: () => boolean): void {
    this.closeHandlers.delete(handler);
    if (this.closeHandlers.size > 0) return;
    if (this.closeListener !== null) this.bridge.unlisten(this.closeListener);
    this.closeListener = null;
    this.switchCloseInterception().catch(() => undefined);
  }

  private switchCloseInterception(): Promise<unknown> {
    const next = this.closeSwitch
      .catch(() => undefined)
      .then(() =>
        this.shell(ShellOperation.interceptClose, { enabled: this.closeHandlers.size > 0 }),
      );
    this.closeSwitch = next;
    return next;
  }

  private offerClose(): void {
    let vetoed = false;
    for (const handler of Array.from(this.closeHandlers)) {
      try {
        if (handler()) vetoed = true;
      } catch (error) {
        // A broken handler must not trap the user in a window that cannot close.
        console.error(error);
      }
    }
    if (!vetoed) this.closeWindow().catch((error) => console.error(error));
  }
}
