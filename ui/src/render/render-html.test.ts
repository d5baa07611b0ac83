import { describe, expect, test } from 'vitest';
import { markdownToDocument, parseMarkdownTree } from '../markdown/index';
import { translateIn } from '../settings/translate';
import { renderHtml } from './render-html';
import type { RenderHtmlOptions } from './render-options';
import type { TreeNode } from './tree';

// Texts are checked by their keys: the translate function writes the key itself.
const byKey = (key: string) => `{${key}}`;
const render = (markdown: string, options?: RenderHtmlOptions) =>
  renderHtml(parseMarkdownTree(markdown) as unknown as TreeNode, { translate: byKey, ...options });
const html = (markdown: string, options?: RenderHtmlOptions) => render(markdown, options).html;

describe('heading ids', () => {
  test.each([
    ['# Intro\n\n# Intro\n', ['intro', 'intro-2']],
    ['# Intro\n\n## Intro\n\n### Intro\n', ['intro', 'intro-2', 'intro-3']],
    ['# C++ 入门\n', ['c-入门']],
    ['# Hello　World  again\n', ['hello-world-again']],
    ['# `code` *and* [link](x)\n', ['code-and-link']],
    ['# section\n\n#  \n', ['section', 'section-2']],
  ])('%j gives %j', (markdown, ids) => {
    expect(render(markdown).headings.map((h) => h.id)).toEqual(ids);
  });

  test('a heading of only spaces is "section" and the element carries its id', () => {
    const tree: TreeNode = {
      type: 'root',
      children: [{ type: 'heading', depth: 2, children: [{ type: 'text', value: '   ' }] }],
    };
    const out = renderHtml(tree);
    expect(out.html).toBe('<h2 id="section">   </h2>');
    expect(out.headings).toEqual([{ depth: 2, text: '   ', id: 'section' }]);
  });

  test('the table of contents lists every heading before the body', () => {
    const tree: TreeNode = {
      type: 'root',
      children: [
        { type: 'heading', depth: 1, children: [{ type: 'text', value: 'A & B' }] },
        { type: 'heading', depth: 3, children: [] },
      ],
    };
    expect(renderHtml(tree, { toc: true, translate: byKey }).html).toBe(
      '<nav class="md-toc"><ul><li class="md-toc-1"><a href="#a--b">A &amp; B</a></li>' +
        '<li class="md-toc-3"><a href="#section">{export.untitledHeading}</a></li></ul></nav>' +
        '<h1 id="a--b">A &amp; B</h1><h3 id="section"></h3>',
    );
    expect(html('Text only', { toc: true })).toBe('<p>Text only</p>');
  });
});

describe('footnotes', () => {
  test.each([
    [
      'without a translate function the Chinese table',
      undefined,
      translateIn('zh-CN', 'export.footnotesTitle'),
    ],
    [
      'with one its text',
      (key: string) => translateIn('en', key),
      translateIn('en', 'export.footnotesTitle'),
    ],
  ])('the list title is, %s', (_name, translate, title) => {
    const tree = parseMarkdownTree('A[^n]\n\n[^n]: Note\n') as unknown as TreeNode;
    expect(renderHtml(tree, { translate }).html).toContain(
      `<h2 class="md-footnotes-title">${title}</h2>`,
    );
  });

  test('numbers follow the first reference; a repeat keeps its number; unreferenced ones come last', () => {
    const out = html(
      'A[^b] B[^a] again[^b]\n\n[^a]: Alpha\n\n[^b]: Beta\n\n[^Extra.Note]: Gamma *g*\n',
    );
    expect(out).toBe(
      '<p>A<sup class="md-footnote-ref" id="fnref-b"><a href="#fn-b">[1]</a></sup>' +
        ' B<sup class="md-footnote-ref" id="fnref-a"><a href="#fn-a">[2]</a></sup>' +
        ' again<sup class="md-footnote-ref" id="fnref-b"><a href="#fn-b">[1]</a></sup></p>' +
        '<section class="md-footnotes"><h2 class="md-footnotes-title">{export.footnotesTitle}</h2><ol>' +
        '<li id="fn-b" data-number="1"><p>Beta<a class="md-footnote-backref" href="#fnref-b">↩</a></p></li>' +
        '<li id="fn-a" data-number="2"><p>Alpha<a class="md-footnote-backref" href="#fnref-a">↩</a></p></li>' +
        '<li id="fn-extra-note" data-number="3"><p>Gamma <em>g</em></p></li>' +
        '</ol></section>',
    );
  });

  test('a definition of several blocks renders them all with the back link in the last paragraph', () => {
    const out = html('X[^n]\n\n[^n]: One\n\n    Two\n');
    expect(out).toContain(
      '<li id="fn-n" data-number="1"><p>One</p><p>Two<a class="md-footnote-backref" href="#fnref-n">↩</a></p></li>',
    );
  });

  test('no footnotes, no section', () => {
    expect(html('plain')).toBe('<p>plain</p>');
  });
});

describe('links and images', () => {
  test.each([
    'javascript:alert(1)',
    'JavaScript:alert(1)',
    ' vbscript:x',
    'data:text/html,<b>x</b>',
    'file:///etc/passwd',
  ])('%j is written as "#"', (url) => {
    const tree: TreeNode = {
      type: 'root',
      children: [
        {
          type: 'paragraph',
          children: [{ type: 'link', url, children: [{ type: 'text', value: 'x' }] }],
        },
      ],
    };
    expect(renderHtml(tree).html).toBe(
      '<p><a href="#" target="_blank" rel="noopener noreferrer">x</a></p>',
    );
  });

  test('a scheme split by a line break is still caught', () => {
    const tree: TreeNode = {
      type: 'root',
      children: [
        {
          type: 'paragraph',
          children: [{ type: 'link', url: 'java\nscript:alert(1)', children: [] }],
        },
      ],
    };
    expect(renderHtml(tree).html).toContain('href="#"');
  });

  test('references without a definition are marked broken', () => {
    const tree: TreeNode = {
      type: 'root',
      children: [
        {
          type: 'paragraph',
          children: [
            {
              type: 'linkReference',
              identifier: 'zz',
              children: [{ type: 'text', value: 'none' }],
            },
            { type: 'imageReference', identifier: 'zz', alt: 'a<' },
          ],
        },
      ],
    };
    expect(renderHtml(tree).html).toBe(
      '<p><span class="md-broken-ref">none</span><span class="md-broken-ref">a&lt;</span></p>',
    );
  });

  test('the markdown link to javascript: is neutralised end to end', () => {
    expect(html('[x](javascript:alert(1))')).toBe(
      '<p><a href="#" target="_blank" rel="noopener noreferrer">x</a></p>',
    );
  });

  test('links and images go through their renderers; titles and references resolve', () => {
    const out = html(
      '[a](https://a.example "T") ![pic](p.png "P") [ref][r] ![img][r]\n\n[r]: https://r.example "R"\n',
      { renderers: { link: (u) => `L(${u})`, image: (u) => `I(${u})` } },
    );
    expect(out).toBe(
      '<p><a href="L(https://a.example)" title="T" target="_blank" rel="noopener noreferrer">a</a> ' +
        '<img src="I(p.png)" alt="pic" referrerpolicy="no-referrer" title="P"> ' +
        '<a href="L(https://r.example)" title="R" target="_blank" rel="noopener noreferrer">ref</a> ' +
        '<img src="I(https://r.example)" alt="img" referrerpolicy="no-referrer" title="R"></p>',
    );
  });
});

describe('code, math and diagrams', () => {
  test('a mermaid fence without a diagram renderer falls back to escaped source', () => {
    expect(html('```mermaid\ngraph TD; A-->B\n```\n')).toBe(
      '<pre class="md-code-block md-diagram-fallback" data-lang="mermaid"><code>graph TD; A--&gt;B</code></pre>',
    );
  });

  test('a diagram renderer result is wrapped in a figure; a throwing renderer falls back', () => {
    const fence = '```Mermaid extra\nA\n```\n';
    expect(html(fence, { renderers: { diagram: (s, l, m) => `<svg>${s}|${l}|${m}</svg>` } })).toBe(
      '<figure class="md-diagram" data-lang="mermaid"><svg>A|mermaid|extra</svg></figure>',
    );
    const failing = () => {
      throw new Error('boom');
    };
    expect(html(fence, { renderers: { diagram: failing } })).toContain('md-diagram-fallback');
  });

  test('code blocks: plain, highlighted, without language', () => {
    const renderers = { code: (s: string, l: string) => `<b>${l}:${s}</b>` };
    expect(html('```JS\na<b\n```\n')).toBe(
      '<pre class="md-code-block"><code class="language-js">a&lt;b</code></pre>',
    );
    expect(html('```js\nx\n```\n', { renderers })).toBe(
      '<pre class="md-code-block"><code class="language-js"><b>js:x</b></code></pre>',
    );
    expect(html('```\nx\n```\n', { renderers })).toBe(
      '<pre class="md-code-block"><code>x</code></pre>',
    );
  });

  test('math renders through the math renderer or shows its source with delimiters', () => {
    const math = (s: string, d: boolean) => `[${d ? 'D' : 'I'}:${s}]`;
    expect(html('$a$ $$b$$ \\(c\\)', { renderers: { math } })).toBe(
      '<p><span class="md-math">[I:a]</span> <span class="md-math">[D:b]</span> <span class="md-math">[I:c]</span></p>',
    );
    expect(html('$a<b$ $$b$$ \\(c\\)')).toBe(
      '<p><code class="md-math-source">$a&lt;b$</code> <code class="md-math-source">$$b$$</code> ' +
        '<code class="md-math-source">\\(c\\)</code></p>',
    );
    expect(html('$$\nx^2\n$$\n')).toBe('<pre class="md-math-source"><code>$$x^2$$</code></pre>');
    expect(html('$$\nx^2\n$$\n', { renderers: { math } })).toBe(
      '<div class="md-math md-math-block">[D:x^2]</div>',
    );
    expect(html('```latex\ny\n```\n', { renderers: { math } })).toBe(
      '<div class="md-math md-math-block">[D:y]</div>',
    );
    expect(html('```tex\ny\n```\n')).toBe(
      '<pre class="md-code-block"><code class="language-tex">y</code></pre>',
    );
  });
});

describe('blocks', () => {
  test('task items carry a disabled checkbox inside their first paragraph', () => {
    expect(html('- [x] done\n- [ ] todo\n- plain\n')).toBe(
      '<ul class="md-task-list">' +
        '<li class="md-task-item"><p><input type="checkbox" disabled checked> done</p></li>' +
        '<li class="md-task-item"><p><input type="checkbox" disabled> todo</p></li>' +
        '<li><p>plain</p></li></ul>',
    );
  });

  test('ordered lists keep a start other than 1', () => {
    expect(html('3. a\n4. b\n')).toBe('<ol start="3"><li><p>a</p></li><li><p>b</p></li></ol>');
    expect(html('1. a\n')).toBe('<ol><li><p>a</p></li></ol>');
  });

  test('a container directive of any name is a callout box', () => {
    expect(html(':::custom\nInside\n:::\n')).toBe(
      '<div class="md-callout md-callout-custom"><p>Inside</p></div>',
    );
    expect(html(':::tip\nT\n:::\n')).toBe('<div class="md-callout md-callout-tip"><p>T</p></div>');
  });

  test('quote callouts: plain, folded, unknown names stay quotes', () => {
    const plain = html('> [!NOTE]\n> Body\n');
    expect(plain).toMatch(
      /^<div class="md-callout md-callout-quote md-callout-note"><div class="md-callout-head"><span class="md-callout-icon"><svg [^]*<\/svg><\/span><span class="md-callout-title">Note<\/span><\/div><div class="md-callout-body"><p>Body<\/p><\/div><\/div>$/,
    );
    const folded = html('> [!warning]- Careful & co\n> Body\n');
    expect(folded).toMatch(/^<details class="md-callout md-callout-quote md-callout-warning">/);
    expect(folded).toContain('<span class="md-callout-title">Careful &amp; co</span></summary>');
    expect(html('> [!tip]+\n> x\n')).toMatch(/^<details class="[^"]*md-callout-tip" open>/);
    expect(html('> [!foo]\n> x\n')).toBe('<blockquote><p>[!foo]\nx</p></blockquote>');
  });

  test('tables mark only right-aligned columns', () => {
    expect(html('| a | b | c |\n|:-|:-:|-:|\n| 1 | 2 | 3 |\n')).toBe(
      '<table class="md-table"><thead><tr><th>a</th><th>b</th><th align="right">c</th></tr></thead>' +
        '<tbody><tr><td>1</td><td>2</td><td align="right">3</td></tr></tbody></table>',
    );
  });

  test('HTML blocks pass the allowlist or are shown as source', () => {
    expect(html('<div onclick="x()" style="color:red;background:url(a)">hi</div>\n')).toBe(
      '<div style="color: red">hi</div>',
    );
    expect(html('<script>alert(1)</script>\n')).toBe(
      '<div class="md-raw"><pre><code>&lt;script&gt;alert(1)&lt;/script&gt;</code></pre></div>',
    );
  });

  test('details groups render with their summary and body', () => {
    expect(
      html('<details open>\n<summary>More <b>info</b></summary>\n\nHidden\n\n</details>\n'),
    ).toBe(
      '<details class="md-details" open><summary class="md-details-summary">More <b>info</b></summary>' +
        '<div class="md-details-body"><p>Hidden</p></div></details>',
    );
  });

  test('rules, breaks, marks and inline html', () => {
    expect(
      html('a  \nb **s** *e* ~~d~~ `c<` <u>u</u> <img src="x.png" onerror="y"> <bad>\n\n***\n'),
    ).toBe(
      '<p>a<br>b <strong>s</strong> <em>e</em> <del>d</del> <code>c&lt;</code> <u>u</u> <img src="x.png" referrerpolicy="no-referrer"> &lt;bad&gt;</p><hr>',
    );
  });

  test('font pairs become spans with the allowlisted style', () => {
    expect(html('<font color="red" size="5">big</font> and <font face="Arial;x">f</font>')).toBe(
      '<p><span style="color: red; font-size: x-large">big</span> and <span>f</span></p>',
    );
  });

  test('model viewers are kept only when the export supports them', () => {
    const source = '<model-viewer src="m.glb" camera-controls onload="x()"></model-viewer>\n';
    const kept = html(source, { modelViewer: { src: (u) => `assets/${u}` } });
    expect(kept).toBe('<model-viewer src="assets/m.glb" camera-controls></model-viewer>');
    expect(html(source)).toMatch(/^<p>&lt;model-viewer src=&quot;m.glb&quot;/);
  });

  // The editor shows these paragraphs as model viewers; the export must keep them the same way.
  test.each([
    '<model-viewer src="m.glb"></model-viewer >',
    '<model-viewer src="m.glb"></model-viewer>',
  ])('the paragraph %j is one model viewer in the editor and in the export', (source) => {
    const block = markdownToDocument(source).firstChild!;
    expect(block.type.name).toBe('rawBlock');
    expect(block.attrs.preview?.kind).toBe('html');
    const out = html(source, { modelViewer: { src: (u) => `assets/${u}` } });
    expect(out).toBe('<model-viewer src="assets/m.glb"></model-viewer>');
  });

  test('a link renderer that produces a script address is neutralised too', () => {
    const out = html('[x](https://fine.example)', {
      renderers: { link: () => 'javascript:void(0)' },
    });
    expect(out).toContain('href="#"');
  });

  test('unknown nodes show their text', () => {
    const tree: TreeNode = {
      type: 'root',
      children: [{ type: 'leafDirective', name: 'x', children: [{ type: 'text', value: 'a<b' }] }],
    };
    expect(renderHtml(tree).html).toBe('<div class="md-unsupported">a&lt;b</div>');
  });
});
