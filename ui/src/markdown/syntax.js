// The parser configuration of the dialect, in plain JavaScript so that a bare worker (a browser Worker or a
// Node worker thread) can load it without the app's build step. Types: syntax.d.ts.
import { fromMarkdown } from 'mdast-util-from-markdown';
import { gfm } from 'micromark-extension-gfm';
import { gfmFromMarkdown } from 'mdast-util-gfm';
import { math } from 'micromark-extension-math';
import { mathFromMarkdown } from 'mdast-util-math';
import { directive } from 'micromark-extension-directive';
import { directiveFromMarkdown } from 'mdast-util-directive';

// Container and leaf directives only: with text directives a colon in running text could become markup.
function blockDirectives() {
  const { flow } = directive();
  return { flow };
}

const options = {
  extensions: [gfm(), math({ singleDollarTextMath: true }), blockDirectives()],
  mdastExtensions: [gfmFromMarkdown(), mathFromMarkdown(), directiveFromMarkdown()],
};

/** Parses a body into the libraries' syntax tree, before the dialect's own passes. */
export function parseSyntaxTree(body) {
  return fromMarkdown(body, options);
}
