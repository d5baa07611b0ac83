const UNSAFE_SCHEMES = ['javascript:', 'vbscript:', 'data:', 'file:'];

/**
 * True when an address would run script or reach local data. Browsers drop
 * tabs and line breaks inside addresses and ignore leading control
 * characters, so those are removed before the scheme is compared.
 */
export function isUnsafeLinkAddress(url: string): boolean {
  const folded = url
    .replace(/[\t\n\r]/g, '')
    .replace(/^[\u0000-\u0020]+/, '')
    .toLowerCase();
  return UNSAFE_SCHEMES.some((scheme) => folded.startsWith(scheme));
}
