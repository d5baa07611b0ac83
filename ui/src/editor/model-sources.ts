const MODEL_TAG = /<model-viewer\b[^>]*>/gi;
const SRC_ATTRIBUTE = /(\ssrc\s*=\s*)("([^"]*)"|'([^']*)'|([^\s"'=<>`]+))/i;

const escapeAttribute = (value: string) =>
  value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/**
 * Rewrites the `src` of every `<model-viewer>` tag in an HTML text whose
 * source is a key of `map`; returns the text unchanged when none is.
 */
export function rewriteModelSources(
  html: string,
  lookup: (src: string) => string | undefined,
): string {
  return html.replace(MODEL_TAG, (tag) =>
    tag.replace(
      SRC_ATTRIBUTE,
      (whole, lead: string, _v, dq?: string, sq?: string, bare?: string) => {
        const src = dq ?? sq ?? bare ?? '';
        const next = lookup(src) ?? lookup(src.trim());
        return next === undefined ? whole : `${lead}"${escapeAttribute(next)}"`;
      },
    ),
  );
}
