/** Schemes the editor hands to the system's default handler; anything else could run code. */
const OPENABLE_SCHEMES = new Set(['http:', 'https:', 'mailto:']);

/** Throws a clear error for an address that must not leave the editor. */
export function assertOpenableUrl(url: string): void {
  let scheme = '';
  try {
    scheme = new URL(url).protocol.toLowerCase();
  } catch {
    throw new Error(`not an address that can be opened: ${url}`);
  }
  if (!OPENABLE_SCHEMES.has(scheme))
    throw new Error(`only http, https and mailto addresses are opened: ${url}`);
}
