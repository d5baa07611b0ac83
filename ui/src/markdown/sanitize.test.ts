// @vitest-environment jsdom
// The HTML allowlist against hostile fragments. Every accepted result is also parsed by the DOM and
// checked to be inert: only allowlisted elements, no event handlers, no script-capable URLs, no unsafe CSS.
import { describe, expect, test } from 'vitest';
import { sanitizeHtml } from './index';

const BLOCK_OK = new Set(
  'a abbr b bdi bdo br cite code del dfn em i img ins kbd mark q s samp small span strong sub sup time u var wbr address article aside blockquote caption dd details div dl dt figcaption figure footer h1 h2 h3 h4 h5 h6 header hr li main nav ol p pre section summary table tbody td tfoot th thead tr ul model-viewer'.split(
    ' ',
  ),
);

function expectInert(html: string): void {
  const template = document.createElement('template');
  template.innerHTML = html;
  for (const el of template.content.querySelectorAll('*')) {
    expect(BLOCK_OK.has(el.localName), `element ${el.localName}`).toBe(true);
    for (const attr of el.attributes) {
      expect(attr.name.startsWith('on'), `attribute ${attr.name}`).toBe(false);
      if (['href', 'src'].includes(attr.name)) {
        expect(attr.value.replace(/[\s\u0000-\u001f]/g, '')).not.toMatch(
          /^(javascript|vbscript|data:text|data:application)/i,
        );
      }
      if (attr.name === 'style')
        expect(attr.value).not.toMatch(/url|expression|javascript|@import|behavior|binding/i);
    }
  }
}

describe('sanitizeHtml', () => {
  test.each([
    [
      'drops event handlers and unsafe CSS',
      '<div onclick="x()" style="color:red;background:url(a)">hi</div>',
      '<div style="color: red">hi</div>',
    ],
    ['accepts a lone <br>', '<br>', '<br>'],
    ['keeps text between tags as written', '<p>a &amp; b &lt; c</p>', '<p>a &amp; b &lt; c</p>'],
    ['drops comments', '<p>a<!-- secret -->b</p>', '<p>ab</p>'],
    [
      'lower-cases names and drops unknown attributes',
      '<DIV ID="x" Class="y" TITLE="t">z</DIV>',
      '<div title="t">z</div>',
    ],
    [
      'keeps the first of repeated attributes',
      '<span title="a" title="b">x</span>',
      '<span title="a">x</span>',
    ],
    [
      'marks external links',
      '<a href="https://e.org">e</a>',
      '<a href="https://e.org" target="_blank" rel="noopener noreferrer">e</a>',
    ],
    [
      'keeps fragment, relative, mail and phone links',
      '<a href="#x">1</a><a href="b/c">2</a><a href="mailto:a@b">3</a><a href="tel:1">4</a>',
      '<a href="#x">1</a><a href="b/c">2</a><a href="mailto:a@b">3</a><a href="tel:1">4</a>',
    ],
    [
      'images get no referrer and accepted data types',
      '<img src="data:image/png;base64,AA" alt="a">',
      '<img src="data:image/png;base64,AA" alt="a" referrerpolicy="no-referrer">',
    ],
    [
      'image sources lose one pair of backticks',
      '<img src="`a.png`">',
      '<img src="a.png" referrerpolicy="no-referrer">',
    ],
    [
      'details open is written bare',
      '<details open="open"><summary>S</summary>x</details>',
      '<details open><summary>S</summary>x</details>',
    ],
    [
      'checks numeric and enumerated attributes',
      '<ol start="3" dir="sideways" lang="zh-CN"><li value="x">a</li></ol>',
      '<ol start="3" lang="zh-CN"><li>a</li></ol>',
    ],
    [
      'escapes kept values',
      '<span title="a&quot;&lt;b">x</span>',
      '<span title="a&quot;&lt;b">x</span>',
    ],
    [
      'allowed CSS functions and values',
      '<span style="color: rgb(1, 2, 3); display: flex; white-space: pre">x</span>',
      '<span style="color: rgb(1, 2, 3); white-space: pre">x</span>',
    ],
    [
      'model viewers with their booleans',
      '<model-viewer src="m.glb" camera-controls="yes" auto-rotate></model-viewer>',
      '<model-viewer src="m.glb" camera-controls auto-rotate></model-viewer>',
    ],
    [
      'model viewers from a drive path',
      '<model-viewer src="C:\\m\\a.glb"></model-viewer>',
      '<model-viewer src="C:\\m\\a.glb"></model-viewer>',
    ],
  ])('%s', (_, input, output) => {
    const result = sanitizeHtml(input, 'block');
    expect(result).toBe(output);
    expectInert(result!);
  });

  const hostileUrls = [
    'javascript:alert(1)',
    'JaVaScRiPt:alert(1)',
    ' javascript:alert(1)',
    'java\tscript:alert(1)',
    'java\nscript:alert(1)',
    '&#106;avascript:alert(1)',
    '&#x6A;avascript&#x3A;alert(1)',
    'javascript&colon;alert(1)',
    'jav&#x09;ascript:alert(1)',
    '&#0000106avascript:alert(1)',
    'vbscript:msgbox(1)',
    'VBScript:msgbox(1)',
    'data:text/html,<script>alert(1)</script>',
    'data:text/html;base64,PHNjcmlwdD4=',
    'DATA:application/javascript,alert(1)',
    '\u0001javascript:alert(1)',
  ];
  test.each(hostileUrls)('a URL %j is dropped from every URL-bearing attribute', (url) => {
    const escaped = url.replace(/"/g, '&quot;');
    for (const html of [
      `<a href="${escaped}">x</a>`,
      `<img src="${escaped}">`,
      `<model-viewer src="${escaped}"></model-viewer>`,
      `<a href='${escaped}'>x</a>`,
    ]) {
      const result = sanitizeHtml(html, 'block');
      if (result === null) continue;
      expect(result).not.toMatch(/href=|src=/);
      expectInert(result);
    }
  });

  test('data URLs are kept for images only with image types, and never for links', () => {
    expect(sanitizeHtml('<img src="data:image/svg+xml;base64,AA">', 'inline')).toContain('src=');
    expect(sanitizeHtml('<img src="data:text/html,x">', 'inline')).toBe('<img>');
    expect(sanitizeHtml('<a href="data:image/png;base64,AA">x</a>', 'inline')).toBe('<a>x</a>');
  });

  test.each([
    ['script element', '<script>alert(1)</script>'],
    ['script inside allowed markup', '<div><script>alert(1)</script></div>'],
    ['style element', '<style>body{background:url(javascript:alert(1))}</style>'],
    ['iframe', '<iframe src="https://e.org"></iframe>'],
    ['object', '<object data="x.swf"></object>'],
    ['embed', '<embed src="x.swf">'],
    ['form', '<form action="https://e.org"><input name="a"></form>'],
    ['svg with script', '<svg><script>alert(1)</script></svg>'],
    ['svg onload', '<svg onload="alert(1)"></svg>'],
    [
      'svg animate href',
      '<svg><a><animate attributeName="href" values="javascript:alert(1)"/></a></svg>',
    ],
    ['MathML href', '<math><mi xlink:href="javascript:alert(1)">x</mi></math>'],
    ['MathML maction', '<math><maction actiontype="statusline">x</maction></math>'],
    ['unclosed div', '<div>'],
    ['text without tags', 'just text'],
    ['comment only', '<!-- x -->'],
    ['unterminated comment', '<p>a<!-- b</p>'],
    ['CDATA', '<p><![CDATA[<script>alert(1)</script>]]></p>'],
    ['doctype', '<!DOCTYPE html><p>a</p>'],
    ['processing instruction', '<?xml version="1.0"?><p>a</p>'],
    ['mismatched closing tag', '<div><span>a</div></span>'],
    ['closing tag of a void element', '<br></br>'],
    ['stray closing tag', '</div>'],
    ['self-closed non-void element', '<div/>'],
    ['unterminated tag', '<div class="a"'],
    ['unterminated quoted value', '<div title="a>b</div>'],
    ['stray slash in a tag', '<div / title="a">b</div>'],
    ['a < that starts no tag', '<p>a < b</p>'],
    ['end tag with attributes', '<p>a</p title="x">'],
    ['tag name broken by a quote', '<img"src=x onerror=alert(1)>'],
    ['nested malformed tags', '<<script>script>alert(1)<</script>/script>'],
    ['comment hiding a tag', '<!--><script>alert(1)</script>-->'],
    ['bogus comment', '<! foo><p>x</p>'],
    ['noscript', '<noscript><p title="</noscript><img src=x onerror=alert(1)>"></noscript>'],
    ['template', '<template><script>alert(1)</script></template>'],
    ['textarea', '<textarea><script>alert(1)</script></textarea>'],
    ['base', '<base href="javascript:alert(1)//">'],
    ['link stylesheet', '<link rel="stylesheet" href="x.css">'],
    ['meta refresh', '<meta http-equiv="refresh" content="0;url=javascript:alert(1)">'],
    ['a block element in inline mode', '<div>x</div>'],
  ])('refuses %s', (name, html) => {
    const mode = name.includes('inline mode') ? 'inline' : 'block';
    expect(sanitizeHtml(html, mode)).toBeNull();
  });

  test.each([
    ['expression()', 'width: expression(alert(1))'],
    ['url()', 'background: url(x.png)'],
    ['url with escapes', 'background: u\\72l(x)'],
    ['javascript: in a value', 'background: javascript:alert(1)'],
    ['@import', 'color: red @import x'],
    ['behavior', 'behavior: url(x.htc)'],
    ['-moz-binding', '-moz-binding: url(x.xml#xss)'],
    ['unknown function', 'width: calc(1px + 2px)'],
    ['unbalanced parentheses', 'color: rgb(1, 2, 3'],
    ['position', 'position: fixed; top: 0'],
    ['overlong value', `color: ${'a'.repeat(161)}`],
    ['entity-encoded url', 'background: &#x75;rl(x)'],
  ])('drops unsafe CSS: %s', (_, css) => {
    const result = sanitizeHtml(`<span style="${css}">x</span>`, 'inline');
    expect(result).toBe('<span>x</span>');
  });

  test('event handler attributes of every spelling are dropped', () => {
    for (const attr of [
      'onclick',
      'ONLOAD',
      'OnMouseOver',
      'onerror',
      'onfocus',
      'onanimationstart',
    ]) {
      const result = sanitizeHtml(
        `<img src="a.png" ${attr}="alert(1)"><p ${attr}=alert(1)>x</p>`,
        'block',
      );
      expect(result).toBe('<img src="a.png" referrerpolicy="no-referrer"><p>x</p>');
    }
  });

  test('size limits are applied before scanning', () => {
    const big = `<p>${'a'.repeat(200_000)}</p>`;
    expect(sanitizeHtml(big, 'block')).toBeNull();
    const dataImage = `<img src="data:image/png;base64,${'A'.repeat(300_000)}">`;
    expect(sanitizeHtml(dataImage, 'inline')).toContain('data:image/png');
    const model = `<model-viewer src="data:model/gltf-binary;base64,${'A'.repeat(300_000)}"></model-viewer>`;
    expect(sanitizeHtml(model, 'block')).toContain('data:model/gltf-binary');
    expect(sanitizeHtml(model, 'block', { allowModelViewer: false })).toBeNull();
  });

  test('image and model sources go through the callbacks', () => {
    const seen: string[] = [];
    const result = sanitizeHtml(
      '<p><img src="a.png"><model-viewer src="m.glb"></model-viewer></p>',
      'block',
      {
        onImage: (src) => seen.push(src),
        imageUrl: (src) => `asset://${src}`,
        modelUrl: (src) => `model://${src}`,
      },
    );
    expect(seen).toEqual(['a.png']);
    expect(result).toBe(
      '<p><img src="asset://a.png" referrerpolicy="no-referrer"><model-viewer src="model://m.glb"></model-viewer></p>',
    );
  });

  test('model viewers are refused in inline mode and when not allowed', () => {
    expect(sanitizeHtml('<model-viewer src="m.glb"></model-viewer>', 'inline')).toBeNull();
    expect(
      sanitizeHtml('<model-viewer src="m.glb"></model-viewer>', 'block', {
        allowModelViewer: false,
      }),
    ).toBeNull();
    expect(sanitizeHtml('<model-viewer src="https://e.org/m.glb"></model-viewer>', 'block')).toBe(
      '<model-viewer></model-viewer>',
    );
  });
});
