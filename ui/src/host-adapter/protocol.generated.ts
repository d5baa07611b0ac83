// Generated from protocol/protocol.json by protocol/generate.mjs: edit the list, not this file.

export interface ArgSpec {
  readonly key: string;
  /** text, int, uint, bool, list<T>, map<T>, a record name; T? may be null. */
  readonly type: string;
  /** May be absent or null. */
  readonly optional: boolean;
}

export interface CallSpec {
  readonly name: string;
  readonly args: readonly ArgSpec[];
  /** False for a command the host does not register yet. */
  readonly built?: boolean;
}

export interface WirePageRestart { readonly reason: string }
export interface WireDialogFilter { readonly name: string; readonly extensions: readonly string[] }
export interface WireMenuRecentItem { readonly id: string; readonly label: string }
export interface WireFileDrop { readonly paths: readonly string[]; readonly x: number; readonly y: number }

/** Argument objects of the host commands, by command name. */
export interface CommandArgs {
  authorize_path: { path: string };
  take_pending_open: Record<string, never>;
  fs_read: { path: string };
  fs_stat: { path: string };
  fs_write: { path: string; content: string; expectedMtime?: number | null };
  fs_write_bytes: { path: string; base64: string; expectedMtime?: number | null };
  list_dir: { path: string };
  search_dir: { path: string; mdOnly: boolean };
  read_image: { path: string; docPath?: string | null };
  read_model: { path: string; docPath?: string | null };
  read_remote_image: { url: string };
  save_document_image: { docPath: string; fileName?: string | null; base64: string };
  save_document_model: { docPath: string; fileName?: string | null; base64: string };
  save_export_asset: { exportPath: string; fileName: string; base64: string };
  watch_file: { path: string };
  unwatch_file: Record<string, never>;
  search_content: { id: number; root: string; query: string; caseSensitive: boolean };
  search_cancel: Record<string, never>;
  recent_list: Record<string, never>;
  recent_push: { path: string };
  recent_remove: { path: string };
  set_menu_labels: { labels: Readonly<Record<string, string>> };
  set_menu_checked: { checked: readonly string[] };
  set_menu_recent: { items: readonly WireMenuRecentItem[] };
  set_menu_accelerators: { accelerators: Readonly<Record<string, string | null>> };
  assoc_status: Record<string, never>;
  assoc_set_default: Record<string, never>;
  assoc_add_open_with: Record<string, never>;
  assoc_clear_open_with: Record<string, never>;
  copy_image_to_clipboard: { pngBase64: string };
  read_clipboard_image: Record<string, never>;
  read_clipboard_text: Record<string, never>;
  pdf_can_export_direct: Record<string, never>;
  export_pdf: { path: string };
  print_webview: Record<string, never>;
  set_window_theme: { dark: boolean };
}

export type CommandName = keyof CommandArgs;

export const COMMANDS: readonly CallSpec[] = [
  { name: 'authorize_path', args: [{ key: 'path', type: 'text', optional: false }], built: true },
  { name: 'take_pending_open', args: [], built: true },
  { name: 'fs_read', args: [{ key: 'path', type: 'text', optional: false }], built: true },
  { name: 'fs_stat', args: [{ key: 'path', type: 'text', optional: false }], built: true },
  { name: 'fs_write', args: [{ key: 'path', type: 'text', optional: false }, { key: 'content', type: 'text', optional: false }, { key: 'expectedMtime', type: 'int', optional: true }], built: true },
  { name: 'fs_write_bytes', args: [{ key: 'path', type: 'text', optional: false }, { key: 'base64', type: 'text', optional: false }, { key: 'expectedMtime', type: 'int', optional: true }], built: true },
  { name: 'list_dir', args: [{ key: 'path', type: 'text', optional: false }], built: true },
  { name: 'search_dir', args: [{ key: 'path', type: 'text', optional: false }, { key: 'mdOnly', type: 'bool', optional: false }], built: true },
  { name: 'read_image', args: [{ key: 'path', type: 'text', optional: false }, { key: 'docPath', type: 'text', optional: true }], built: false },
  { name: 'read_model', args: [{ key: 'path', type: 'text', optional: false }, { key: 'docPath', type: 'text', optional: true }], built: false },
  { name: 'read_remote_image', args: [{ key: 'url', type: 'text', optional: false }], built: false },
  { name: 'save_document_image', args: [{ key: 'docPath', type: 'text', optional: false }, { key: 'fileName', type: 'text', optional: true }, { key: 'base64', type: 'text', optional: false }], built: false },
  { name: 'save_document_model', args: [{ key: 'docPath', type: 'text', optional: false }, { key: 'fileName', type: 'text', optional: true }, { key: 'base64', type: 'text', optional: false }], built: false },
  { name: 'save_export_asset', args: [{ key: 'exportPath', type: 'text', optional: false }, { key: 'fileName', type: 'text', optional: false }, { key: 'base64', type: 'text', optional: false }], built: false },
  { name: 'watch_file', args: [{ key: 'path', type: 'text', optional: false }], built: true },
  { name: 'unwatch_file', args: [], built: true },
  { name: 'search_content', args: [{ key: 'id', type: 'uint', optional: false }, { key: 'root', type: 'text', optional: false }, { key: 'query', type: 'text', optional: false }, { key: 'caseSensitive', type: 'bool', optional: false }], built: true },
  { name: 'search_cancel', args: [], built: true },
  { name: 'recent_list', args: [], built: true },
  { name: 'recent_push', args: [{ key: 'path', type: 'text', optional: false }], built: true },
  { name: 'recent_remove', args: [{ key: 'path', type: 'text', optional: false }], built: true },
  { name: 'set_menu_labels', args: [{ key: 'labels', type: 'map<text>', optional: false }], built: true },
  { name: 'set_menu_checked', args: [{ key: 'checked', type: 'list<text>', optional: false }], built: true },
  { name: 'set_menu_recent', args: [{ key: 'items', type: 'list<MenuRecentItem>', optional: false }], built: true },
  { name: 'set_menu_accelerators', args: [{ key: 'accelerators', type: 'map<text?>', optional: false }], built: true },
  { name: 'assoc_status', args: [], built: false },
  { name: 'assoc_set_default', args: [], built: false },
  { name: 'assoc_add_open_with', args: [], built: false },
  { name: 'assoc_clear_open_with', args: [], built: false },
  { name: 'copy_image_to_clipboard', args: [{ key: 'pngBase64', type: 'text', optional: false }], built: false },
  { name: 'read_clipboard_image', args: [], built: false },
  { name: 'read_clipboard_text', args: [], built: false },
  { name: 'pdf_can_export_direct', args: [], built: false },
  { name: 'export_pdf', args: [{ key: 'path', type: 'text', optional: false }], built: false },
  { name: 'print_webview', args: [], built: false },
  { name: 'set_window_theme', args: [{ key: 'dark', type: 'bool', optional: false }], built: true },
];

/** Argument objects of the shell services, by operation name. */
export interface ShellOperationArgs {
  'dialog.open': { kind: string; title: string; filters: readonly WireDialogFilter[] };
  'dialog.save': { title: string; defaultPath: string; filters: readonly WireDialogFilter[] };
  'opener.openUrl': { url: string };
  'opener.revealItems': { paths: readonly string[] };
  'window.setTitle': { title: string };
  'window.close': Record<string, never>;
  'window.interceptClose': { enabled: boolean };
  'window.takeRestart': Record<string, never>;
}

export type ShellOperationName = keyof ShellOperationArgs;

export const ShellOperation = {
  openDialog: 'dialog.open',
  saveDialog: 'dialog.save',
  openUrl: 'opener.openUrl',
  revealItems: 'opener.revealItems',
  setTitle: 'window.setTitle',
  close: 'window.close',
  interceptClose: 'window.interceptClose',
  takeRestart: 'window.takeRestart',
} as const;

export const SHELL_OPERATIONS: readonly CallSpec[] = [
  { name: 'dialog.open', args: [{ key: 'kind', type: 'text', optional: false }, { key: 'title', type: 'text', optional: false }, { key: 'filters', type: 'list<DialogFilter>', optional: false }] },
  { name: 'dialog.save', args: [{ key: 'title', type: 'text', optional: false }, { key: 'defaultPath', type: 'text', optional: false }, { key: 'filters', type: 'list<DialogFilter>', optional: false }] },
  { name: 'opener.openUrl', args: [{ key: 'url', type: 'text', optional: false }] },
  { name: 'opener.revealItems', args: [{ key: 'paths', type: 'list<text>', optional: false }] },
  { name: 'window.setTitle', args: [{ key: 'title', type: 'text', optional: false }] },
  { name: 'window.close', args: [] },
  { name: 'window.interceptClose', args: [{ key: 'enabled', type: 'bool', optional: false }] },
  { name: 'window.takeRestart', args: [] },
];

export const HostEvent = {
  menu: 'app://menu',
  openPath: 'app://open-path',
  fsChanged: 'app://fs-changed',
  searchResults: 'app://search-results',
} as const;

export const ShellEvent = {
  closeRequested: 'shell://close-requested',
  fileDrop: 'shell://file-drop',
} as const;

/** Codes of the host's error record, with the names of their placeholders. */
export const HOST_ERROR_CODES: readonly { readonly code: string; readonly vars: readonly string[] }[] = [
  { code: 'not_found', vars: ['path'] },
  { code: 'not_permitted', vars: ['path'] },
  { code: 'not_a_file', vars: ['path'] },
  { code: 'invalid_utf8', vars: ['path'] },
  { code: 'conflict', vars: ['expected', 'actual'] },
  { code: 'too_large', vars: ['path', 'size', 'limit'] },
  { code: 'unsupported_image', vars: ['path'] },
  { code: 'unsupported_model', vars: ['path'] },
  { code: 'io', vars: ['operation', 'detail'] },
];

/** Codes the UI raises itself and the host never sends. */
export const UI_ERROR_CODES: readonly string[] = ['open_too_large', 'short_write'];

/** Operation identifiers of `io` errors; `uiLabel` false ones are shown as they stand. */
export const IO_OPERATIONS: readonly { readonly id: string; readonly uiLabel: boolean }[] = [
  { id: 'canonicalizeParent', uiLabel: true },
  { id: 'stat', uiLabel: true },
  { id: 'read', uiLabel: true },
  { id: 'createTemp', uiLabel: true },
  { id: 'writeTemp', uiLabel: true },
  { id: 'syncTemp', uiLabel: true },
  { id: 'renameTemp', uiLabel: true },
  { id: 'decodeBase64', uiLabel: true },
  { id: 'readDir', uiLabel: true },
  { id: 'readImage', uiLabel: true },
  { id: 'readModel', uiLabel: true },
  { id: 'createImageDir', uiLabel: true },
  { id: 'nameImage', uiLabel: true },
  { id: 'createImageTemp', uiLabel: true },
  { id: 'writeImageTemp', uiLabel: true },
  { id: 'syncImageTemp', uiLabel: true },
  { id: 'renameImageTemp', uiLabel: true },
  { id: 'spawnWatch', uiLabel: false },
  { id: 'spawnSearch', uiLabel: false },
  { id: 'readRecent', uiLabel: true },
  { id: 'writeRecent', uiLabel: true },
  { id: 'serializeRecent', uiLabel: true },
  { id: 'createConfigDir', uiLabel: true },
  { id: 'resolveConfigDir', uiLabel: true },
  { id: 'openClipboard', uiLabel: true },
  { id: 'readClipboardImage', uiLabel: true },
  { id: 'decodeClipboardImage', uiLabel: true },
  { id: 'writeClipboardImage', uiLabel: true },
  { id: 'exportPdf', uiLabel: true },
  { id: 'print', uiLabel: true },
];
