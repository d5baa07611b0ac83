import { BROWSER_SAMPLES } from './browser-samples';
import {
  EXCLUDED_FOLDERS,
  isMarkdownPath,
  normalizeStorePath,
  readStored,
  utf8Length,
  writeStored,
  type KeyValueStorage,
} from './browser-paths';
import { FsFailure } from './host-error';
import { compareNames, sortListing } from './listing-order';
import type { DirEntry, FileContent, FileStat, FolderScan, ScannedFile } from './types';

export const BROWSER_FS_KEY = 'zarvel.browser-fs.v1';

interface StoredFile {
  content: string;
  mtime: number;
  size: number;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The stored path's segments below a folder prefix, or null when it is not under it. */
function segmentsBelow(path: string, prefix: string): string[] | null {
  if (!path.startsWith(prefix) || path.length === prefix.length) return null;
  return path.slice(prefix.length).split('/');
}

/**
 * The browser fallback's file system: relative paths to documents, kept in
 * local storage as one object and written back whole after every change.
 */
export class BrowserFileStore {
  private readonly files = new Map<string, StoredFile>();

  constructor(
    private readonly storage: KeyValueStorage | null,
    private readonly now: () => number = Date.now,
  ) {
    if (!this.load()) this.seed();
  }

  private load(): boolean {
    const text = readStored(this.storage, BROWSER_FS_KEY);
    if (text === null) return false;
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      return false;
    }
    if (!isRecord(parsed)) return false;
    for (const [path, value] of Object.entries(parsed)) {
      // Keep whatever still has its text; the bookkeeping is recomputed.
      if (!isRecord(value) || typeof value.content !== 'string') continue;
      const mtime =
        typeof value.mtime === 'number' && Number.isFinite(value.mtime) ? value.mtime : this.now();
      this.files.set(path, { content: value.content, mtime, size: utf8Length(value.content) });
    }
    return true;
  }

  private seed(): void {
    const now = this.now();
    for (const [path, content] of BROWSER_SAMPLES) {
      this.files.set(path, { content, mtime: now, size: utf8Length(content) });
    }
    this.persist();
  }

  private persist(): void {
    writeStored(this.storage, BROWSER_FS_KEY, JSON.stringify(Object.fromEntries(this.files)));
  }

  /** The normalised path of a document; the root is a folder, never a document. */
  private documentPath(path: string): string {
    const normalized = normalizeStorePath(path);
    if (normalized === '') {
      throw new FsFailure({ code: 'not_a_file', message: `不是普通文件: ${path}`, vars: { path } });
    }
    return normalized;
  }

  private stored(path: string, file: StoredFile): FileStat {
    return { path, size: file.size, mtime: file.mtime, isDir: false };
  }

  /**
   * Stores a document. Its time always moves forward, so that two writes in the
   * same millisecond still tell a stale copy from the current one.
   */
  private put(path: string, content: string): StoredFile {
    const previous = this.files.get(path);
    const now = this.now();
    const mtime = previous && now <= previous.mtime ? previous.mtime + 1 : now;
    const file = { content, mtime, size: utf8Length(content) };
    this.files.set(path, file);
    this.persist();
    return file;
  }

  has(path: string): boolean {
    return this.files.has(normalizeStorePath(path));
  }

  /** Stored paths in storage order. */
  paths(): string[] {
    return Array.from(this.files.keys());
  }

  content(path: string): string | undefined {
    return this.files.get(normalizeStorePath(path))?.content;
  }

  /** A missing document is created empty, so the open prompt can create documents. */
  read(path: string): FileContent {
    const key = this.documentPath(path);
    const file = this.files.get(key) ?? this.put(key, '');
    return { content: file.content, mtime: file.mtime, size: file.size };
  }

  stat(path: string): FileStat {
    const key = this.documentPath(path);
    const file = this.files.get(key);
    if (!file)
      throw new FsFailure({ code: 'not_found', message: `找不到文件：${path}`, vars: { path } });
    return this.stored(key, file);
  }

  write(path: string, content: string, expectedMtime?: number | null): FileStat {
    const key = this.documentPath(path);
    const existing = this.files.get(key);
    if (
      existing &&
      expectedMtime !== undefined &&
      expectedMtime !== null &&
      existing.mtime !== expectedMtime
    ) {
      const actual = existing.mtime;
      throw new FsFailure({
        code: 'conflict',
        message: `mtime 不匹配：磁盘 ${actual} ≠ 期望 ${expectedMtime}`,
        actualMtime: actual,
        vars: { expected: String(expectedMtime), actual: String(actual) },
      });
    }
    return this.stored(key, this.put(key, content));
  }

  /** The documents and sub-folders directly inside a folder, in listing order. */
  listDir(folder: string): DirEntry[] {
    const base = normalizeStorePath(folder);
    const prefix = base === '' ? '' : `${base}/`;
    const entries: DirEntry[] = [];
    const folders = new Set<string>();
    for (const path of this.files.keys()) {
      const segments = segmentsBelow(path, prefix);
      if (!segments) continue;
      const name = segments[0];
      if (segments.length === 1) {
        entries.push({ name, path, isDir: false, hasMd: isMarkdownPath(path) });
      } else if (!EXCLUDED_FOLDERS.has(name) && !folders.has(name)) {
        folders.add(name);
        entries.push({ name, path: prefix + name, isDir: true, hasMd: false });
      }
    }
    return sortListing(entries);
  }

  /** Every document below a folder, shallowest first. */
  searchDir(folder: string, mdOnly: boolean): FolderScan {
    const base = normalizeStorePath(folder);
    const prefix = base === '' ? '' : `${base}/`;
    const files: ScannedFile[] = [];
    for (const path of this.files.keys()) {
      const segments = segmentsBelow(path, prefix);
      if (!segments || segments.some((segment) => EXCLUDED_FOLDERS.has(segment))) continue;
      if (mdOnly && !isMarkdownPath(path)) continue;
      files.push({ name: segments[segments.length - 1], path, depth: segments.length });
    }
    files.sort((a, b) => a.depth - b.depth || compareNames(a.name, b.name));
    return { files, truncated: false };
  }
}
