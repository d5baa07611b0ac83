// Markdown language support and colours of the source pane.
import { commonmarkLanguage, markdown } from '@codemirror/lang-markdown';
import { HighlightStyle, syntaxHighlighting, type LanguageSupport } from '@codemirror/language';
import type { Extension } from '@codemirror/state';
import { tags as t } from '@lezer/highlight';
import { GFM } from '@lezer/markdown';
import { dialectExtensions } from './markdown-dialect';

/** The grammar of the document dialect; the keys are added by the source keymap. */
export function sourceMarkdown(): LanguageSupport {
  return markdown({
    base: commonmarkLanguage,
    extensions: [GFM, ...dialectExtensions],
    addKeymap: false,
    completeHTMLTags: false,
  });
}

const accent = 'var(--accent, #2f6fde)';
const muted = 'var(--muted, #8a8f98)';

/** Colours from the theme's variables, with fallbacks for a page without a theme. */
export const sourceHighlightStyle = HighlightStyle.define([
  ...[t.heading1, t.heading2, t.heading3, t.heading4, t.heading5, t.heading6].map((tag) => ({
    tag,
    color: accent,
    fontWeight: 'bold',
  })),
  { tag: t.strong, fontWeight: 'bold' },
  { tag: t.emphasis, fontStyle: 'italic' },
  { tag: t.strikethrough, textDecoration: 'line-through' },
  { tag: t.link, color: accent, textDecoration: 'underline' },
  {
    tag: [t.url, t.quote, t.meta, t.processingInstruction, t.contentSeparator],
    color: muted,
  },
  { tag: t.monospace, color: 'var(--string, #0a7d5a)' },
  { tag: t.special(t.string), color: 'var(--string, #0a7d5a)' },
  { tag: t.comment, color: 'var(--comment, #7c8590)' },
  { tag: t.labelName, color: 'var(--type, #8250df)' },
  { tag: [t.escape, t.keyword], color: 'var(--keyword, #cf222e)' },
  { tag: t.character, color: 'var(--number, #b35900)' },
  { tag: t.atom, color: accent, fontWeight: 'bold' },
  { tag: t.list, color: 'var(--fg, inherit)' },
]);

export const sourceHighlighting: Extension = syntaxHighlighting(sourceHighlightStyle);
