/** Records exchanged with the host, member names as on the wire. Times are ms since the epoch. */

export interface FileContent {
  content: string;
  mtime: number;
  size: number;
}

export interface FileStat {
  path: string;
  size: number;
  mtime: number;
  isDir: boolean;
}

export interface DirEntry {
  name: string;
  path: string;
  isDir: boolean;
  /** For a file: it is a Markdown file. Not meaningful for folders. */
  hasMd: boolean;
}

export interface ScannedFile {
  name: string;
  path: string;
  depth: number;
}

export interface FolderScan {
  files: ScannedFile[];
  truncated: boolean;
}

export interface RecentItem {
  path: string;
  mtime: number;
  openedAt: number;
  /** The file still exists. */
  valid: boolean;
}

export interface AssocExtension {
  ext: string;
  isDefault: boolean;
}

export interface AssocStatus {
  supported: boolean;
  openWithSupported: boolean;
  registered: boolean;
  extensions: AssocExtension[];
}

export interface OpenWithResult {
  supported: boolean;
  /** Shown to the user. */
  target: string;
}

export interface OpenWithClearResult {
  supported: boolean;
  removedEntries: number;
  clearedDefaults: number;
}

export interface ModelBytes {
  base64: string;
  mime: string;
}

export interface SavedAsset {
  /** The reference to write into the document. */
  src: string;
  path: string;
  mime?: string;
  size?: number;
  reused?: boolean;
}

export interface SearchMatch {
  path: string;
  /** 1-based. */
  line: number;
  /** 1-based, in characters. */
  column: number;
  /** The line, or a 400-character excerpt of it. */
  text: string;
  /** Offsets of the hit inside `text`, end exclusive. */
  hitStart: number;
  hitEnd: number;
}

export interface SearchBatch {
  id: number;
  /** Only the hits new since the previous batch. */
  matches: SearchMatch[];
  scanned: number;
  done: boolean;
  truncated: boolean;
}

export interface FileChangedEvent {
  path: string;
  exists: boolean;
  mtime: number | null;
  size?: number | null;
}

export interface RecentMenuItem {
  /** "recent:" followed by the full path. */
  id: string;
  label: string;
}

export interface DropPoint {
  x: number;
  y: number;
}

export interface FilesDropped {
  paths: string[];
  /** In CSS pixels. */
  position: DropPoint;
}

/** The kinds of export target a save dialog is offered for; anything else means Word. */
export type ExportKind = 'html' | 'pdf' | 'png' | 'docx' | (string & {});

export type HostEnvironment = 'desktop' | 'browser';

/** Stops a subscription; calling it again does nothing. */
export type Unsubscribe = () => void;
