// The dialect's edge cases: front matter, saving, incremental serialisation, math, underline, callouts.
import { describe, expect, test } from 'vitest';
import { Fragment, type Node as PMNode } from 'prosemirror-model';
import {
  assembleDocumentText,
  blockMarkdown,
  buildBaseline,
  detectMarkdownStyle,
  markdownSchema as schema,
  markdownToDocument,
  renderMarkdown,
  serializeIncremental,
  splitFrontMatter,
} from './index';

const style = detectMarkdownStyle('');
const rewrite = (body: string) => renderMarkdown(markdownToDocument(body), style);
const blocks = (doc: PMNode) => {
  const out: PMNode[] = [];
  doc.forEach((n) => out.push(n));
  return out;
};
const withBlocks = (nodes: PMNode[]) => schema.node('doc', null, nodes);
const para = (text: string) => schema.node('paragraph', null, schema.text(text));

describe('front matter', () => {
  test.each([
    [
      'yaml',
      '---\ntitle: x\n---\nText',
      { syntax: 'yaml', raw: '---\ntitle: x\n---\n', content: 'title: x\n' },
      'Text',
    ],
    [
      'toml',
      '+++\na = 1\n+++\nBody\n',
      { syntax: 'toml', raw: '+++\na = 1\n+++\n', content: 'a = 1\n' },
      'Body\n',
    ],
    [
      'yaml closed by ...',
      '---\na: 1\n...\nB',
      { syntax: 'yaml', raw: '---\na: 1\n...\n', content: 'a: 1\n' },
      'B',
    ],
    [
      'toml closed by ...',
      '+++\na = 1\n...\nB',
      { syntax: 'toml', raw: '+++\na = 1\n...\n', content: 'a = 1\n' },
      'B',
    ],
    [
      'byte-order mark stays in raw',
      '\uFEFF---\r\na: 1\r\n---\r\nB',
      { syntax: 'yaml', raw: '\uFEFF---\r\na: 1\r\n---\r\n', content: 'a: 1\r\n' },
      'B',
    ],
    [
      'trailing spaces on fences',
      '---  \na: 1\n---\t\nB',
      { syntax: 'yaml', raw: '---  \na: 1\n---\t\n', content: 'a: 1\n' },
      'B',
    ],
  ])('%s', (_, text, frontmatter, body) => {
    expect(splitFrontMatter(text)).toEqual({ frontmatter, body });
  });

  test.each([
    ['no closing fence', '---\ntitle: x\nText\n'],
    ['closing fence without a line break after it', '---\ntitle: x\n---'],
    ['yaml opened, toml fence is not a close', '---\na\n+++\nb\n'],
    ['not at the top', '\n---\na\n---\n'],
    ['other first line', '# Title\n---\n'],
  ])('%s: the whole text is body', (_, text) => {
    expect(splitFrontMatter(text)).toEqual({ frontmatter: null, body: text });
  });
});

describe('assembling the text to save', () => {
  const fm = splitFrontMatter('---\na: 1\n---\n').frontmatter;
  test.each([
    ['no final line break gains one', null, 'a', 'a\n'],
    ['two CRLF stay', null, 'a\r\n\r\n', 'a\r\n\r\n'],
    ['a mixed run stays', null, 'a\r\n\n', 'a\r\n\n'],
    ['blank lines inside and at the end are kept', null, 'a\n\n\nb\n\n', 'a\n\n\nb\n\n'],
    ['empty body', null, '', ''],
    ['only line breaks', null, '\n\n', ''],
    ['empty body with front matter is the front matter', fm, '', '---\na: 1\n---\n'],
    ['front matter and body', fm, 'x', '---\na: 1\n---\nx\n'],
  ])('%s', (_, frontmatter, body, text) => {
    expect(assembleDocumentText({ frontmatter, body })).toBe(text);
  });
});

describe('empty body', () => {
  test('is one empty paragraph that writes as empty text', () => {
    const doc = markdownToDocument('');
    expect(doc.toJSON()).toEqual({ type: 'doc', content: [{ type: 'paragraph' }] });
    expect(renderMarkdown(doc, style)).toBe('');
    expect(serializeIncremental(doc, buildBaseline('').baseline, style)).toBe('');
  });
});

describe('incremental serialisation', () => {
  const body =
    '\r\n# Title\r\n\r\nFirst\r\nparagraph\r\n\r\n\r\nSecond\r\n\r\n- a\r\n- b\r\n\r\n\r\n';

  test('editing one paragraph of a CRLF file keeps everything else as read', () => {
    const { baseline } = buildBaseline(body);
    const doc = markdownToDocument(body);
    const edited = schema.node('paragraph', null, [
      schema.text('New'),
      schema.node('hardBreak'),
      schema.text('lines'),
    ]);
    const next = doc.copy(doc.content.replaceChild(1, edited));
    expect(serializeIncremental(next, baseline, style)).toBe(
      '\r\n# Title\r\n\r\nNew  \nlines\r\n\r\n\r\nSecond\r\n\r\n- a\r\n- b\r\n\r\n\r\n',
    );
  });

  test.each([
    [
      'deleting a block joins its neighbours with one blank line',
      (b: PMNode[]) => [b[0], b[1], b[3]],
      '\r\n# Title\r\n\r\nFirst\r\nparagraph\r\n\r\n- a\r\n- b\r\n\r\n\r\n',
    ],
    [
      'inserting a block separates it by one blank line',
      (b: PMNode[]) => [b[0], para('New'), b[1], b[2], b[3]],
      '\r\n# Title\r\n\r\nNew\r\n\r\nFirst\r\nparagraph\r\n\r\n\r\nSecond\r\n\r\n- a\r\n- b\r\n\r\n\r\n',
    ],
    [
      'swapping two blocks keeps one verbatim',
      (b: PMNode[]) => [b[0], b[2], b[1], b[3]],
      // "First paragraph" stays in the subsequence; "Second" moves before it and is written anew.
      '\r\n# Title\r\n\r\nSecond\r\n\r\nFirst\r\nparagraph\r\n\r\n- a\r\n- b\r\n\r\n\r\n',
    ],
  ])('%s', (_, change, expected) => {
    const { baseline } = buildBaseline(body);
    const next = withBlocks(change(blocks(markdownToDocument(body))));
    expect(serializeIncremental(next, baseline, style)).toBe(expected);
  });

  test.each([
    [
      'appending after the last block keeps the final line breaks',
      (b: PMNode[]) => [...b, para('End')],
      '\na\n\nb\n\nEnd\n\n',
    ],
    ['deleting the last block keeps the final line breaks', (b: PMNode[]) => [b[0]], '\na\n\n'],
    [
      'replacing the last block keeps the final line breaks',
      (b: PMNode[]) => [b[0], para('B')],
      'a\n\nB\n\n',
    ],
    [
      'replacing the first block keeps the leading lines',
      (b: PMNode[]) => [para('A'), b[1]],
      '\nA\n\nb\n\n',
    ],
    ['replacing both', () => [para('A'), para('B')], '\nA\n\nB\n\n'],
    ['two blocks for one', (b: PMNode[]) => [para('A1'), para('A2'), b[1]], '\nA1\n\nA2\n\nb\n\n'],
  ])('%s', (_, change, expected) => {
    const text = '\na\n\nb\n\n';
    const { baseline } = buildBaseline(text);
    const next = withBlocks(change(blocks(markdownToDocument(text))));
    expect(serializeIncremental(next, baseline, style)).toBe(
      expected.startsWith('a') ? '\n' + expected : expected,
    );
  });

  test.each([
    [
      'a link reference definition',
      'Text [a] _x_\n\n[a]: /url\n',
      'Text [a] _x_\n\n[a]: /url\n\nAdded\n',
    ],
    [
      'a footnote definition',
      'Text[^1] __y__\n\n[^1]: Note\n',
      'Text[^1] __y__\n\n[^1]: Note\n\nAdded\n',
    ],
    [
      'a details group',
      '<details>\n<summary>S</summary>\n\nInner\n\n</details>\n\nText\n',
      '<details>\n<summary>S</summary>\n\nInner\n\n</details>\n\nText\n\nAdded\n',
    ],
  ])('a document with %s keeps its unchanged blocks as read', (_, text, saved) => {
    const { ok, baseline } = buildBaseline(text);
    expect(ok).toBe(true);
    expect(baseline.spans.length).toBeGreaterThan(0);
    const doc = markdownToDocument(text);
    const next = doc.copy(doc.content.append(Fragment.from(para('Added'))));
    expect(serializeIncremental(next, baseline, style)).toBe(saved);
  });

  test('behind a byte-order mark, raw blocks after a heading keep their exact source', () => {
    // A heading after a blank line lets the parser read the text in sections.
    const body = '\uFEFFa\n\n# H\n\n[x]: /u\n\nb [x] `c`\n';
    const doc = markdownToDocument(body);
    expect(doc.child(2).attrs.value).toBe('[x]: /u');
    const { baseline } = buildBaseline(body);
    const next = doc.copy(doc.content.replaceChild(0, para('A')));
    expect(serializeIncremental(next, baseline, style)).toBe(
      '\uFEFFA\n\n# H\n\n[x]: /u\n\nb [x] `c`\n',
    );
  });

  test('a block map is never made for lone carriage returns', () => {
    const { ok, baseline } = buildBaseline('a\rb\r\rc');
    expect(ok).toBe(true);
    expect(baseline.spans).toEqual([]);
  });

  test('blockMarkdown is cached per node and style', () => {
    const node = para('Cached');
    expect(blockMarkdown(node, style)).toBe('Cached');
    expect(blockMarkdown(node, style)).toBe(blockMarkdown(node, style));
    expect(
      blockMarkdown(schema.node('list', null, [schema.node('listItem', null, para('x'))]), {
        ...style,
        bullet: '+',
      }),
    ).toBe('+ x');
  });
});

describe('math', () => {
  test.each([
    ['$x$', '$x$'],
    ['$$x$$', '$$x$$'],
    ['\\(x\\)', '\\(x\\)'],
    ['a \\[x\\] b', 'a \\[x\\] b'],
    ['$$\nE=mc^2\n$$', '$$\nE=mc^2\n$$'],
    ['\\[\nx\n\\]', '\\[\nx\n\\]'],
  ])('%s is written back with its delimiters', (text, written) => {
    expect(rewrite(text).trimEnd()).toBe(written);
  });

  test.each([
    ['a value containing $ gets longer delimiters', { value: 'a$b', delimiters: 1 }, '$$a$b$$'],
    ['a value starting with $ is padded', { value: '$x', delimiters: 2 }, '$$ $x $$'],
    [
      'a line break that could start a block becomes a space',
      { value: 'a\n# b', delimiters: 1 },
      '$a # b$',
    ],
  ])('%s', (_, attrs, written) => {
    const doc = withBlocks([schema.node('paragraph', null, schema.node('mathInline', attrs))]);
    expect(renderMarkdown(doc, style).trimEnd()).toBe(written);
  });

  test('a bracket paragraph becomes display math, a blank or nested one does not', () => {
    expect(markdownToDocument('\\[x^2\\]').firstChild!.toJSON()).toEqual({
      type: 'mathBlock',
      attrs: { value: 'x^2', style: 'bracket' },
    });
    expect(markdownToDocument('\\[ \\]').firstChild!.type.name).toBe('paragraph');
    expect(markdownToDocument('\\[a\\]b\\]').firstChild!.type.name).toBe('paragraph');
    expect(markdownToDocument('> \\[\n> x\n> \\]').firstChild!.firstChild!.toJSON()).toEqual({
      type: 'mathBlock',
      attrs: { value: '\nx\n', style: 'bracket' },
    });
  });

  test('an escaped backslash is not math, and stays text when written', () => {
    const doc = markdownToDocument('\\\\(x\\\\)');
    expect(doc.textContent).toBe('\\(x\\)');
    expect(markdownToDocument(renderMarkdown(doc, style)).textContent).toBe('\\(x\\)');
  });
});

describe('underline and font tags', () => {
  test('<u>a</u> is underlined text and is written back the same', () => {
    const doc = markdownToDocument('x <u>a</u> y');
    const texts = doc.firstChild!.toJSON().content;
    expect(texts[1]).toEqual({ type: 'text', marks: [{ type: 'underline' }], text: 'a' });
    expect(rewrite('x <u>a</u> y')).toBe('x <u>a</u> y\n');
  });

  test.each([
    ['a lone <u>', 'a <u> b'],
    ['nested <u> pairs', '<u>a <u>b</u> c</u>'],
    ['a closing tag that does not match', '<u>a</font>'],
  ])('%s stays raw', (_, text) => {
    const names: string[] = [];
    markdownToDocument(text).descendants((n) => void names.push(n.type.name));
    expect(names).toContain('rawInline');
    expect(names.filter((n) => n === 'text').length).toBeGreaterThan(0);
    expect(rewrite(text)).toBe(text + '\n');
  });

  test('a font tag becomes a font mark with its CSS and its exact opening tag', () => {
    const open =
      '<font color="red" face="Noto Sans" size="5" style="font-weight: bold; position: fixed">';
    const doc = markdownToDocument(`${open}hot</font>`);
    expect(doc.firstChild!.firstChild!.marks[0].attrs).toEqual({
      open,
      style: 'color: red; font-family: Noto Sans; font-size: x-large; font-weight: bold',
    });
    expect(rewrite(`${open}hot</font>`)).toBe(`${open}hot</font>\n`);
  });
});

describe('links, callouts, raw blocks and indentation', () => {
  test('two adjacent links with different targets stay two links', () => {
    expect(rewrite('[a](/x)[b](/y)')).toBe('[a](/x)[b](/y)\n');
  });

  test('> [!warning]- Careful is a folded callout with a title', () => {
    const text = '> [!warning]- Careful\n> Body *text*';
    const callout = markdownToDocument(text).firstChild!;
    expect(callout.type.name).toBe('callout');
    expect(callout.attrs).toEqual({
      name: 'warning',
      syntax: 'quote',
      open: '[!warning]- Careful',
      close: '',
      title: 'Careful',
      fold: 'closed',
    });
    expect(callout.textContent).toBe('Body text');
    expect(rewrite(text)).toBe('> [!warning]- Careful\n> Body *text*\n');
  });

  test('a callout marker of an unknown name stays a blockquote', () => {
    expect(markdownToDocument('> [!foo]\n> x').firstChild!.type.name).toBe('blockquote');
  });

  test(':::tip is a callout; :::custom stays raw, byte for byte', () => {
    const tip = markdownToDocument(':::tip\nHello\n:::').firstChild!;
    expect(tip.attrs).toMatchObject({ name: 'tip', syntax: 'fence', open: ':::tip', close: ':::' });
    expect(rewrite(':::tip\nHello\n:::')).toBe(':::tip\nHello\n:::\n');
    const custom = ':::custom{#id}\n*x*\n:::';
    expect(markdownToDocument(custom).firstChild!.toJSON()).toEqual({
      type: 'rawBlock',
      attrs: { value: custom, preview: null },
    });
    expect(rewrite(custom)).toBe(custom + '\n');
  });

  test.each([
    ['without a closing fence', ':::tip\nHello'],
    ['closed by a fence with text after it', ':::tip\nHello\n::: x'],
  ])('a callout directive %s stays raw', (_, text) => {
    const first = markdownToDocument(text).firstChild!;
    expect(first.type.name === 'callout').toBe(false);
    expect(rewrite(text)).toBe(text + '\n');
  });

  test('a quote callout without content gets an empty paragraph and writes back its marker', () => {
    const callout = markdownToDocument('> [!NOTE]').firstChild!;
    expect(callout.toJSON().content).toEqual([{ type: 'paragraph' }]);
    expect(rewrite('> [!NOTE]')).toBe('> [!NOTE]\n');
  });

  test('a paragraph that spells one model viewer becomes a raw block with an HTML preview', () => {
    const text = '<model-viewer src="m.glb" camera-controls></model-viewer>';
    expect(markdownToDocument(text).firstChild!.toJSON()).toEqual({
      type: 'rawBlock',
      attrs: {
        value: text,
        preview: {
          kind: 'html',
          html: '<model-viewer src="m.glb" camera-controls></model-viewer>',
        },
      },
    });
    expect(rewrite(text)).toBe(text + '\n');
  });

  test('a labelled directive callout keeps its label in the opening line only', () => {
    const text = ':::info[Read this]\nBody\n:::';
    const callout = markdownToDocument(text).firstChild!;
    expect(callout.attrs).toMatchObject({ open: ':::info[Read this]', title: 'Read this' });
    expect(callout.textContent).toBe('Body');
    expect(rewrite(text)).toBe(text + '\n');
  });

  test('a paragraph indented by two spaces keeps them; re-written, the first is a character reference', () => {
    expect(markdownToDocument('  Indented').textContent).toBe('  Indented');
    expect(rewrite('  Indented')).toBe('&#x20; Indented\n');
    expect(markdownToDocument(rewrite('  Indented')).textContent).toBe('  Indented');
  });

  test.each([
    ['a wiki link', '[[Note]]', '[[Note]]'],
    ['an embedded wiki link', '![[Picture.png]] and [[a b|c]]', '![[Picture.png]] and [[a b|c]]'],
    ['a wiki link before a link target', '\\[\\[a]](b)', '[[a]]\\(b)'],
    ['a wiki link whose label is defined', '\\[\\[a]]\n\n[a]: /u', '\\[\\[a]]\n\n[a]: /u'],
  ])('%s is plain text written without escapes unless it would mean more', (_, text, written) => {
    expect(rewrite(text)).toBe(written + '\n');
    expect(markdownToDocument(written).firstChild!.textContent).toBe(
      markdownToDocument(text).firstChild!.textContent,
    );
  });

  test('a list holding a code block stays raw, byte for byte', () => {
    const text = '1. Install:\n\n   ```sh\n   npm i\n   ```\n2. Run';
    expect(markdownToDocument(text).firstChild!.toJSON()).toEqual({
      type: 'rawBlock',
      attrs: { value: text, preview: null },
    });
    expect(rewrite(text)).toBe(text + '\n');
  });

  test('tight and loose lists keep their looseness', () => {
    expect(rewrite('- a\n  - b\n- c')).toBe('- a\n  - b\n- c\n');
    expect(rewrite('- a\n\n- c')).toBe('- a\n\n- c\n');
    expect(rewrite('* [x] done\n* [ ] todo')).toBe('- [x] done\n- [ ] todo\n');
  });

  test('references, footnotes and HTML keep their source and get previews', () => {
    const doc = markdownToDocument(
      '[a] ![i][a] [^n] <img src="p.png" alt="A &amp; B">\n\n[a]: /u "T"\n[^n]: Note *x*\n',
    );
    const raws: unknown[] = [];
    doc.descendants(
      (n) => void (n.type.name.startsWith('raw') && raws.push([n.attrs.value, n.attrs.preview])),
    );
    expect(raws).toEqual([
      ['[a]', { kind: 'link', href: '/u', title: 'T', text: 'a' }],
      ['![i][a]', { kind: 'image', src: '/u', title: 'T', alt: 'i' }],
      ['[^n]', { kind: 'footnote', label: 'n', number: 1 }],
      [
        '<img src="p.png" alt="A &amp; B">',
        { kind: 'image', src: 'p.png', alt: 'A & B', title: null },
      ],
      ['[a]: /u "T"', null],
      ['[^n]: Note *x*', { kind: 'footnote-definition', label: 'n', number: 1, text: 'Note x' }],
    ]);
  });

  test('details groups become details blocks and are written back', () => {
    const text = '<details open>\n<summary>More</summary>\n\nInside\n\n</details>';
    const details = markdownToDocument(text).firstChild!;
    expect(details.attrs).toEqual({
      head: '<details open>\n<summary>More</summary>',
      close: '</details>',
      summary: 'More',
      open: true,
    });
    expect(details.textContent).toBe('Inside');
    expect(rewrite(text)).toBe(text + '\n');
  });

  test('an unclosed details group stays HTML', () => {
    expect(blocks(markdownToDocument('<details>\n\nx')).map((n) => n.type.name)).toEqual([
      'rawBlock',
      'paragraph',
    ]);
  });

  test('hard breaks keep their style', () => {
    expect(rewrite('a\\\nb')).toBe('a\\\nb\n');
    expect(rewrite('a  \nb')).toBe('a  \nb\n');
  });
});

describe('marker-less continuation items', () => {
  const item = (attrs: object, ...content: PMNode[]) => schema.node('listItem', attrs, content);
  test.each([
    ['bullet', { kind: 'bullet', spread: false }, '- one\n  more text\n- two'],
    ['ordered', { kind: 'ordered', start: 9, spread: false }, '9. one\n   more text\n10. two'],
  ])('an aligned item in a %s list continues the item before it', (_, attrs, written) => {
    const list = schema.node('list', attrs, [
      item({}, para('one')),
      item({ aligned: true }, para('more text')),
      item({ aligned: true }, schema.node('paragraph')),
      item({}, para('two')),
    ]);
    expect(renderMarkdown(withBlocks([list]), style)).toBe(written + '\n');
  });

  test('an aligned item holding a list is an ordinary item', () => {
    const nested = schema.node('list', null, [item({}, para('inner'))]);
    const list = schema.node('list', { spread: false }, [
      item({}, para('one')),
      item({ aligned: true }, nested),
    ]);
    expect(renderMarkdown(withBlocks([list]), style)).toBe('- one\n- - inner\n');
  });
});

describe('style detection', () => {
  test.each([
    ['first column-0 bullet wins', '* a\n- b\n- c', '*'],
    ['+ counted when more common', '  + a\n  + b\n  - c', '+'],
    ['* over -', '  * a\n  * b\n  - c', '*'],
    ['default -', 'text', '-'],
  ])('%s', (_, text, bullet) => {
    expect(detectMarkdownStyle(text)).toEqual({ bullet, emphasis: '*', strong: '*' });
  });
});

describe('hostile input', () => {
  test.each([
    ['NUL characters', 'a\u0000b\n\n\u0000'],
    ['unpaired surrogates', '\uD800 *\uDC00*'],
    ['deep block quotes', '> '.repeat(2000) + 'a'],
    ['deep brackets', '['.repeat(3000) + 'a' + ']'.repeat(3000)],
    ['huge table row', '|' + ' a |'.repeat(3000) + '\n|' + '-|'.repeat(3000)],
  ])('%s never throws out of buildBaseline', (_, text) => {
    expect(() => buildBaseline(text)).not.toThrow();
  });
});
