// Path classes and path texts of the document manager. Every test looks at the last path segment;
// extensions compare case-insensitively.

const MARKDOWN_EXTENSIONS = new Set(['md', 'markdown', 'mdown', 'mkd']);
const DROPPABLE_DOCUMENTS = new Set([...MARKDOWN_EXTENSIONS, 'txt']);
const DROPPABLE_IMAGES = new Set([
  'png',
  'jpg',
  'jpeg',
  'gif',
  'webp',
  'svg',
  'bmp',
  'ico',
  'avif',
]);

/** Extensions a local link may open as text, in the order the open dialog lists them. */
export const TEXT_EXTENSIONS: readonly string[] = (
  'md markdown mdown mkd txt text log json jsonc json5 yaml yml toml ini cfg conf properties env ' +
  'xml plist csv tsv jsonl ndjson c h cc cpp cxx hpp hh hxx inl m mm cs java kt kts scala groovy ' +
  'gradle go rs swift py rb php pl lua jl dart sql proto ts tsx js jsx mjs cjs vue svelte astro css ' +
  'scss less sass html htm svg sh bash zsh fish ps1 bat cmd vim el s asm rst adoc tex org diff patch ' +
  'po pot tmx resx reg'
).split(' ');
const TEXT_EXTENSION_SET = new Set(TEXT_EXTENSIONS);
const TEXT_FILE_NAMES = new Set(
  (
    'makefile dockerfile license licence readme changelog authors notice procfile gemfile rakefile ' +
    'vagrantfile .gitignore .gitattributes .gitconfig .editorconfig .npmrc .prettierrc .eslintrc ' +
    '.bashrc .zshrc .profile .env'
  ).split(' '),
);

/** The text after the last "/" or "\". */
export function fileName(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return path.slice(cut + 1);
}

/** The extension, lower-cased: the text after the last dot unless that dot starts the name. */
export function extensionOf(path: string): string {
  const name = fileName(path);
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
}

export function isMarkdownPath(path: string): boolean {
  return MARKDOWN_EXTENSIONS.has(extensionOf(path));
}

/** Edited in source mode only. An untitled document (null) is never plain text. */
export function isPlainTextPath(path: string | null): boolean {
  return path !== null && !isMarkdownPath(path);
}

export function isDroppableDocument(path: string): boolean {
  return DROPPABLE_DOCUMENTS.has(extensionOf(path));
}

export function isDroppableImage(path: string): boolean {
  return DROPPABLE_IMAGES.has(extensionOf(path));
}

export function isTextOpenable(path: string): boolean {
  if (TEXT_EXTENSION_SET.has(extensionOf(path))) return true;
  const name = fileName(path).toLowerCase();
  return TEXT_FILE_NAMES.has(name) || name.startsWith('.env');
}

function withoutLongPrefix(path: string): string {
  return path.startsWith('\\\\?\\') ? path.slice(4) : path;
}

/** The form two paths are compared in to tell whether they name the same file. */
export function pathKey(path: string): string {
  return withoutLongPrefix(path).replace(/\\/g, '/').replace(/\/+$/, '').toLowerCase();
}

export function samePath(a: string | null, b: string | null): boolean {
  return a !== null && b !== null && pathKey(a) === pathKey(b);
}

/** The path as shown to the user: without the extended-length prefix. */
export function displayPath(path: string): string {
  if (path.startsWith('\\\\?\\UNC\\')) return '\\\\' + path.slice(8);
  return withoutLongPrefix(path);
}

/** The folder holding a path; "" when there is none. A bare drive keeps its separator. */
export function parentFolder(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  if (cut < 0) return '';
  const parent = path.slice(0, cut);
  if (parent === '') return path.startsWith('/') ? '/' : '';
  if (/^[A-Za-z]:$/.test(parent)) return parent + path[cut];
  return parent;
}

const SIZE_UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

/** 1536 gives "1.5 KB", 100 MiB gives "100 MB"; negative or non-finite sizes give "0 B". */
export function formatSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes < 0) return '0 B';
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  if (unit === 0) return `${Math.round(value)} B`;
  return `${value < 100 ? value.toFixed(1) : Math.round(value).toString()} ${SIZE_UNITS[unit]}`;
}

export const MEBIBYTE = 1048576;
