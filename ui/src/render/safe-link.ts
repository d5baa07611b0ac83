/**
 * Characters a browser skips or drops while it reads the start of an
 * address, and that the strictest sanitizers therefore remove before they
 * read a scheme: every control character and space of ASCII, and every
 * space character of Unicode (U+00A0, U+1680, U+180E, U+2000–U+2029,
 * U+205F, U+3000) plus the byte-order mark.
 */
// eslint-disable-next-line no-control-regex
const IGNORED_IN_SCHEME = /[\u0000-\u0020\u007f\u00a0\u1680\u180e\u2000-\u2029\u205f\u3000\ufeff]/g;

/**
 * Schemes a link may carry: those the opener hands to the system (as the
 * host's opener does), and telephone numbers, which run nothing.
 */
const LINK_SCHEMES = new Set(['http', 'https', 'mailto', 'tel']);

/** The address as its scheme is read: ignored characters removed, lower case. */
export function foldedAddress(url: string): string {
  return url.replace(IGNORED_IN_SCHEME, '').toLowerCase();
}
const folded = foldedAddress;

/**
 * The scheme of an address in lower case, or null for a reference without
 * one (a path, a fragment, a query). A Windows drive path such as C:\notes
 * or C:/notes is a path, not the scheme "c".
 */
export function linkScheme(url: string): string | null {
  const text = folded(url);
  const match = /^([a-z][a-z0-9+.-]*):/.exec(text);
  if (!match) return null;
  if (match[1].length === 1 && /^[a-z]:[\\/]/.test(text)) return null;
  return match[1];
}

/**
 * True when a link may keep this address: a reference without a scheme
 * (documents, fragments, folders), or a web or mail address. Everything
 * else — script, data, blob, about, file, the application's own scheme,
 * intent and other custom schemes — is refused.
 */
export function isAllowedLinkAddress(url: string): boolean {
  const scheme = linkScheme(url);
  return scheme === null || LINK_SCHEMES.has(scheme);
}

/** True for an address a link must not keep; the negation of `isAllowedLinkAddress`. */
export function isUnsafeLinkAddress(url: string): boolean {
  return !isAllowedLinkAddress(url);
}

/**
 * True when the address leaves the document for another host: a web
 * address, or a network-path reference (//host/…, \\host\share, or any mix
 * of the two slashes, which browsers read alike). Such links open in a new
 * context without the opener or the referrer.
 */
export function isExternalLinkAddress(url: string): boolean {
  const scheme = linkScheme(url);
  if (scheme === 'http' || scheme === 'https') return true;
  return scheme === null && /^[\\/]{2}/.test(folded(url));
}
