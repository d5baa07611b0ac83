// Parsing section by section gives exactly the tree of the whole text.
import { describe, expect, test } from 'vitest';
import { parseSyntaxTree, parseWhole } from './syntax.js';
import { sectionPlan, sectionStarts } from './sections.js';
import { commonmarkExamples } from './conformance-support';
import { generateBody } from '../../../bench/markdown/generate';

const examples = commonmarkExamples();

function same(body: string): void {
  expect(JSON.stringify(parseSyntaxTree(body))).toBe(JSON.stringify(parseWhole(body)));
}

describe('sectioned parsing', () => {
  test('every CommonMark example followed by headings parses as the whole text', () => {
    let cut = 0;
    for (const example of examples) {
      for (const joint of ['\n\n# Next\n\ntext\n', '\n# Next\n', '\n\n\n## Next\n- a\n\n# Last']) {
        const body = example.markdown + joint;
        if (sectionStarts(body).length) cut++;
        same(body);
        same(body.replace(/\n/g, '\r\n'));
      }
    }
    expect(cut).toBeGreaterThan(1000);
  });

  test('all examples joined into one document parse as the whole text, definitions included', () => {
    // Examples that leave a block open at their end would swallow the rest of the document.
    const closed = examples.filter((e) => sectionPlan(`${e.markdown}\n`).closedAtEnd);
    const body = closed.map((e) => `${e.markdown}\n\n# Example ${e.number}\n\n`).join('');
    const plan = sectionPlan(body);
    expect(plan.closedAtEnd).toBe(true);
    expect(plan.starts.length).toBeGreaterThan(500);
    expect(body).toContain(']: /url');
    same(body);
  });

  test('a long generated document is cut at its sections and parses as the whole text', () => {
    const body = generateBody(200_000, { footnoteDefinitions: false });
    expect(sectionStarts(body).length).toBeGreaterThan(50);
    same(body);
  });

  test.each([
    ['fenced code', '```\n\n# no\n```\n\n# yes\n', 1],
    ['a fence on the first line, behind a byte-order mark', '\uFEFF```\n\n# no\n```\n\n# yes\n', 1],
    ['fence with a longer close', '````\n```\n\n# no\n````\n\n# yes\n', 1],
    ['tilde fence', '~~~ js\n\n# no\n~~~\n\n# yes\n', 1],
    ['backtick info with a backtick is no fence', '``` a`b\n\n# yes\n', 1],
    ['math block', '$$\n\n# no\n$$\n\n# yes\n', 1],
    ['inline math on a fence line', '$$x$$\n\n# yes\n', 1],
    ['container directive', ':::tip\n\n# no\n:::\n\n# yes\n', 1],
    ['nested directive', '::::tip\n:::note\n\n# no\n:::\n\n# no\n::::\n\n# yes\n', 1],
    ['comment block', '<!--\n\n# no\n-->\n\n# yes\n', 1],
    ['script block', '<script>\n\n# no\n</script>\n\n# yes\n', 1],
    ['no blank line before the heading', 'a\n# no\n', 0],
    ['indented heading', 'a\n\n  # no\n', 0],
    [
      'a reference to a later section',
      '[a] [b][] ![c]\n\n# h\n\n[a]: /u\n\n> [b]: /v\n\n- [c]: /w "t"\n',
      1,
    ],
    ['a reference to an earlier section', '[a\\]b]: /u\n\n# h\n\n[a\\]b] and [A\\]B]\n', 1],
    [
      'footnotes across sections',
      'x[^1] y[^n]\n\n# h\n\n[^1]: one\n\n# i\n\n[^n]: two\n    more\n',
      2,
    ],
    ['emphasis around a reference', '*[a]* **[a**]\n\n# h\n\n[a]: /u\n', 1],
    ['a reference over two quoted lines', '> [Foo\n> bar]\n\n# h\n\n[foo BAR]: /u\n', 1],
    ['labels that match only after case folding', '[ẞ] [ǅ]\n\n# h\n\n[SS]: /u\n\n[ǆ]: /v\n', 1],
    ['a section without any of the labels', '[zzz]\n\n# h\n\n[a]: /u\n', 1],
    ['a label over two lines', '[a\nb]\n\n# h\n\n[a\nb]: /u\n', 1],
    ['definitions with an unclosed fence at the end', '[a]\n\n# h\n\n[a]: /u\n\n```\n', 1],
    ['lone carriage returns', 'a\r\r# no\n\n# no\n', 0],
    ['a fence indented by three spaces', '   ```\n\n# no\n   ```\n\n# yes\n', 1],
    ['four spaces make no fence', '    ```\n\n# yes\n', 1],
    ['a blank line of spaces and tabs', 'a\n \t \n# yes\n', 1],
    ['a blank line of spaces before CRLF', 'a\r\n  \r\n# yes\r\n', 1],
    ['a comment closed on a line of text', '<!--\n\n# no\nend -->\n\n# yes\n', 1],
    ['a line separator in the info string', '```a\u2028b\n\n# no\n', 0],
    ['a math fence after spaces', '  $$\n\n# no\n  $$\n\n# yes\n', 1],
  ])('%s', (_, body, cuts) => {
    expect(sectionStarts(body)).toHaveLength(cuts);
    same(body);
  });
});
