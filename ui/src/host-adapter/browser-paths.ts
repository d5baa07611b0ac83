/** Folders the virtual store never lists or scans, as on the desktop. */
export const EXCLUDED_FOLDERS: ReadonlySet<string> = new Set([
  '.git',
  'node_modules',
  'target',
  'dist',
]);

const MARKDOWN_EXTENSIONS = new Set(['md', 'markdown', 'mdown', 'mkd']);
const SEARCHABLE_EXTENSIONS = new Set([...MARKDOWN_EXTENSIONS, 'txt']);

/** A store key: forward slashes, no leading or trailing slash; the root is "". */
export function normalizeStorePath(path: string): string {
  return path.replace(/\\/g, '/').replace(/^\/+|\/+$/g, '');
}

/** The text after the last "/" or "\". */
export function lastSegment(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1];
}

/** The extension, lower-cased: the text after the last dot unless that dot starts the name. */
export function extensionOf(path: string): string {
  const name = lastSegment(path);
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
}

export function isMarkdownPath(path: string): boolean {
  return MARKDOWN_EXTENSIONS.has(extensionOf(path));
}

/** Files the simulated content search reads. */
export function isSearchablePath(path: string): boolean {
  return SEARCHABLE_EXTENSIONS.has(extensionOf(path));
}

export function utf8Length(text: string): number {
  return new TextEncoder().encode(text).length;
}

/** Local storage as far as the fallback uses it; every access may throw and is guarded. */
export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem'>;

export function readStored(storage: KeyValueStorage | null, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Quota or privacy-mode failures are ignored: the values in memory still apply. */
export function writeStored(storage: KeyValueStorage | null, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // Ignored on purpose.
  }
}
