// What an activated link points at, resolved against the active document's path.

export type LinkTarget =
  | { kind: 'external'; url: string }
  | { kind: 'anchor'; href: string }
  | { kind: 'file'; path: string; fragment: string | null }
  | { kind: 'unresolvable' };

const EXTERNAL_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);
const NOT_LOCAL = /^(#|https?:\/\/|\/\/|data:|blob:|mailto:|tel:)/i;

function decode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

function isAbsolute(path: string): boolean {
  return /^[A-Za-z]:[\\/]/.test(path) || path.startsWith('\\\\') || path.startsWith('/');
}

/** The path part of a local link as a file path, or null when it is not one. */
export function resolveLocalPath(linkPath: string, documentPath: string | null): string | null {
  const trimmed = linkPath.trim();
  if (trimmed === '' || NOT_LOCAL.test(trimmed)) return null;
  let path = trimmed.split(/[?#]/)[0];
  const file = /^file:\/\/(localhost)?/i.exec(path);
  if (file) {
    path = decode(path.slice(file[0].length));
    if (/^\/[A-Za-z]:/.test(path)) path = path.slice(1);
  } else path = decode(path);
  if (path.startsWith('\\\\?\\')) path = path.replace(/\//g, '\\');
  if (isAbsolute(path)) return path;
  if (documentPath === null) return null;
  const cut = Math.max(documentPath.lastIndexOf('/'), documentPath.lastIndexOf('\\'));
  if (cut < 0) return path;
  const folder = documentPath.slice(0, cut);
  const backslash = folder.indexOf('\\');
  const slash = folder.indexOf('/');
  const separator = backslash >= 0 && (slash < 0 || backslash < slash) ? '\\' : '/';
  const parts = folder.split(/[\\/]/);
  for (const segment of path.split(/[\\/]/)) {
    if (segment === '.' || segment === '') continue;
    if (segment === '..') {
      if (parts.length > 1) parts.pop();
    } else parts.push(segment);
  }
  const joined = parts.join(separator);
  return joined === '' ? separator : joined;
}

export function resolveLink(href: string, documentPath: string | null): LinkTarget {
  const trimmed = href.trim();
  try {
    const url = new URL(trimmed);
    if (EXTERNAL_SCHEMES.has(url.protocol)) return { kind: 'external', url: trimmed };
  } catch {
    // not an absolute address
  }
  if (trimmed.startsWith('#')) return { kind: 'anchor', href: trimmed };
  const hash = trimmed.indexOf('#');
  const pathPart = hash > 0 ? trimmed.slice(0, hash) : trimmed;
  const fragment = hash > 0 ? trimmed.slice(hash + 1) : null;
  const path = resolveLocalPath(pathPart, documentPath);
  return path === null
    ? { kind: 'unresolvable' }
    : { kind: 'file', path, fragment: fragment || null };
}
