// Long texts that open with placeholders, for tests that compare them with the whole-text path.
import { commonmarkExamples } from './conformance-support';
import { LAZY_MIN_CHARS } from './lazy-sections';
import { sectionPlan } from './sections.js';
import { generateBody } from '../../../bench/markdown/generate';

/** `parts` joined by headings, repeated until the text is long enough to open with placeholders. */
export function longEnough(parts: string[]): string {
  let body = '';
  for (let round = 0; body.length < LAZY_MIN_CHARS * 1.5; round++)
    body += parts.map((p, k) => `${p}\n\n# Part ${round}.${k}\n\n`).join('');
  return body;
}

const DETAILS = '<details>\n<summary>More</summary>\n\n# Inside the group\n\nText.\n\n</details>';
const NESTED = '- a\n  - b\n    1. c\n\n       more c\n  - d\n- e';
const HTML = '<div class="x">\n\n*inside*\n\n</div>';

/** Named makers of generated long texts, each opened with placeholders that all parse. */
export const LAZY_GENERATED: [string, () => string][] = [
  ['generated notes', () => generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false })],
  [
    'with CRLF line breaks',
    () => generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false }).replace(/\n/g, '\r\n'),
  ],
  [
    'with details groups, nested lists and HTML',
    () => longEnough([DETAILS, NESTED, HTML, '$$\nx^2\n$$', '| a | b |\n| - | - |\n| 1 | 2 |']),
  ],
  [
    'with a details group left open',
    () =>
      `${generateBody(80_000, { footnoteDefinitions: false })}\n\n<details>\n\n${longEnough(['text'])}`,
  ],
];

/** The generated texts and the CommonMark examples (without definitions) joined into one. */
export const LAZY_CORPUS: [string, () => string][] = [
  [
    'the CommonMark examples joined into one long text',
    () =>
      longEnough(
        commonmarkExamples()
          .filter((e) => !e.markdown.includes(']:') && sectionPlan(`${e.markdown}\n`).closedAtEnd)
          .map((e) => e.markdown),
      ),
  ],
  ...LAZY_GENERATED,
];
