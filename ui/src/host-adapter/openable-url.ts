/** Schemes the editor hands to the system's default handler; anything else could run code. */
const OPENABLE_SCHEMES = new Set(['http:', 'https:', 'mailto:']);

/** Throws a clear error for an address that must not leave the editor. */
export function assertOpenableUrl(url: string): void {
  // The system would cut an address at a NUL and open another one.
  // eslint-disable-next-line no-control-regex
  if (/[\u0000-\u001f\u007f]/.test(url))
    throw new Error(`an address with control characters is not opened: ${JSON.stringify(url)}`);
  let scheme = '';
  try {
    scheme = new URL(url).protocol.toLowerCase();
  } catch {
    throw new Error(`not an address that can be opened: ${url}`);
  }
  if (!OPENABLE_SCHEMES.has(scheme))
    throw new Error(`only http, https and mailto addresses are opened: ${url}`);
}
