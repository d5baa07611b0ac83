import { tokenizeHtml } from '../../markdown/html-tokens';
import { escapeHtml } from '../../markdown/html-escape';

const MODEL_VIEWER = 'model-viewer';

/** True when the HTML holds a `<model-viewer>` start tag (comments and attribute values do not count). */
export function hasModelViewer(html: string): boolean {
  if (!html.toLowerCase().includes('<model-viewer')) return false;
  return tokenizeHtml(html).tokens.some((t) => t.kind === 'start' && t.name === MODEL_VIEWER);
}

/**
 * Rewrites the `src` of every `<model-viewer>` tag in an HTML text whose
 * source is a key of `map`; everything else stays as written.
 */
export function rewriteModelSources(
  html: string,
  lookup: (src: string) => string | undefined,
): string {
  if (!hasModelViewer(html)) return html;
  let out = '';
  let at = 0;
  for (const token of tokenizeHtml(html).tokens) {
    if (token.kind !== 'start' || token.name !== MODEL_VIEWER) continue;
    const src = token.attrs.find((a) => a.name === 'src');
    if (!src) continue;
    const written = html.slice(src.start, src.end);
    const lead = /^[^=]*=\s*/.exec(written);
    if (!lead) continue;
    const next = lookup(src.raw) ?? lookup(src.raw.trim());
    if (next === undefined) continue;
    out += html.slice(at, src.start) + `${lead[0]}"${escapeHtml(next)}"`;
    at = src.end;
  }
  return at === 0 ? html : out + html.slice(at);
}
