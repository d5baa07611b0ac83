// Front matter is cut off before parsing and joined back unchanged when saving.
import type { DraftText, FrontMatter } from './types';

const BOM = '\uFEFF';

function trimEnd(line: string): string {
  return line.replace(/\s+$/, '');
}

/** Splits a file's text into its front matter (a `---` or `+++` fenced block at the very top) and body. */
export function splitFrontMatter(text: string): DraftText {
  const start = text.startsWith(BOM) ? 1 : 0;
  const firstEnd = text.indexOf('\n', start);
  if (firstEnd < 0) return { frontmatter: null, body: text };
  const first = trimEnd(text.slice(start, firstEnd).replace(/\r$/, ''));
  const syntax = first === '---' ? 'yaml' : first === '+++' ? 'toml' : null;
  if (!syntax) return { frontmatter: null, body: text };
  const fence = syntax === 'yaml' ? '---' : '+++';
  let lineStart = firstEnd + 1;
  // A closing line only counts when a line break follows it.
  for (
    let lineEnd = text.indexOf('\n', lineStart);
    lineEnd >= 0;
    lineEnd = text.indexOf('\n', lineStart)
  ) {
    const line = trimEnd(text.slice(lineStart, lineEnd));
    if (line === fence || line === '...') {
      const frontmatter: FrontMatter = {
        syntax,
        raw: text.slice(0, lineEnd + 1),
        content: text.slice(firstEnd + 1, lineStart),
      };
      return { frontmatter, body: text.slice(lineEnd + 1) };
    }
    lineStart = lineEnd + 1;
  }
  return { frontmatter: null, body: text };
}

/** The file text to save: the front matter as read, then the body. The body's final line breaks are the
 *  author's and stay as they are; a body without one gains "\n", and a body of line breaks only is empty. */
export function assembleDocumentText(draft: DraftText): string {
  const head = draft.frontmatter ? draft.frontmatter.raw : '';
  const match = /(?:\r?\n)+$/.exec(draft.body);
  if (!match) return head + draft.body + (draft.body === '' ? '' : '\n');
  if (match.index === 0) return head;
  return head + draft.body;
}

/** Number of lines the front matter occupies (its raw text without the final line break). */
export function frontMatterLineCount(frontmatter: FrontMatter | null): number {
  if (!frontmatter) return 0;
  const raw = frontmatter.raw.replace(/\r?\n$/, '');
  return raw.split('\n').length;
}
