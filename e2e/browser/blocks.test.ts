import { beforeAll, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { PLAIN_DOCUMENT, RICH_DOCUMENT } from '../fixtures/rich-document';
import { chromiumWith, openPage, repoRoot, startDevServer } from './harness';

let page: Page;

const FIXTURE = `/@fs${repoRoot}e2e/browser/pages/blocks.html`;

async function openFixturePage(): Promise<Page> {
  const p = await openPage(app.browser, app.server.url + FIXTURE);
  // The dev server may re-optimise its dependencies on first use and answer
  // the first load with outdated modules; a reload picks up the new ones.
  for (let attempt = 0; ; attempt++) {
    try {
      await p.waitForFunction(() => (window as any).fixtureReady === true, null, {
        timeout: 20000,
      });
      return p;
    } catch (error) {
      if (attempt === 3) throw error;
      await p.reload();
    }
  }
}

const app = chromiumWith(startDevServer);
beforeAll(async () => {
  page = await openFixturePage();
});

async function open(text: string, p: Page = page) {
  await p.evaluate((text) => {
    const w = window as any;
    w.blocksEditor?.destroy();
    const host = document.getElementById('host')!;
    host.innerHTML = '';
    w.blocksEditor = new w.editorModule.RichEditorCore(host, {
      initialText: text,
      autoFocus: false,
    });
    w.ed = w.blocksEditor.handle;
  }, text);
}

/** The body saved now: unchanged blocks copied from `text`, changed ones serialised. */
const saved = (text: string) =>
  page.evaluate((text) => {
    const w = window as any;
    const md = w.markdownModule;
    const { baseline } = md.buildBaseline(text);
    return md.serializeIncremental(w.ed.getDocument(), baseline, md.detectMarkdownStyle(text));
  }, text);

describe('rendered blocks', () => {
  beforeAll(() => open(RICH_DOCUMENT));

  test('formulas are drawn by KaTeX, inline and displayed', async () => {
    await page.waitForSelector('span.md-preview[data-kind="math"] .katex');
    await page.waitForSelector('div.md-preview[data-kind="math"] .katex-display');
    const display = await page.locator('div.md-preview[data-display="block"]').count();
    expect(display).toBe(1);
  });

  test('a Mermaid fence becomes an SVG diagram and an ECharts fence a canvas', async () => {
    const mermaid = page.locator('.md-code-wrap[data-lang="mermaid"]');
    await mermaid.locator('.md-preview svg[id^="md-diagram-"]').waitFor();
    await expect.poll(() => mermaid.getAttribute('data-preview')).toBe('on');
    expect(await mermaid.locator('.md-preview svg').textContent()).toContain('Keep the file');
    const chart = page.locator('.md-code-wrap[data-lang="echarts"] .md-preview canvas');
    await chart.first().waitFor();
    const size = await chart.first().evaluate((c: HTMLCanvasElement) => [c.width, c.height]);
    expect(size[0]).toBeGreaterThan(100);
    expect(size[1]).toBeGreaterThan(100);
  });

  test('code is coloured through custom highlights over the block text', async () => {
    // The texts a highlight covers, and whether all its ranges are static: live ones would stay
    // registered with the page until collected, and slow every change to the editor's blocks.
    const covered = (name: string) =>
      page.evaluate((name) => {
        const ranges = [...((CSS as any).highlights.get(name) ?? [])] as AbstractRange[];
        const texts = ranges.map((r) => {
          const live = document.createRange();
          live.setStart(r.startContainer, r.startOffset);
          live.setEnd(r.endContainer, r.endOffset);
          return live.toString();
        });
        return { texts, allStatic: ranges.every((r) => r instanceof StaticRange) };
      }, name);
    await expect
      .poll(async () => (await covered('md-hl-keyword')).texts)
      .toEqual(expect.arrayContaining(['function', 'return']));
    expect((await covered('md-hl-keyword')).allStatic).toBe(true);
    const comment = await covered('md-hl-comment');
    expect(comment.texts).toContain('// say hello');
    expect(comment.allStatic).toBe(true);
  });

  test('raw nodes show their previews and hints', async () => {
    const html = page.locator('.md-html-block:not(.md-raw)');
    await expect.poll(() => html.count()).toBe(2);
    const linked = html.filter({ hasText: 'linked' });
    expect(await linked.locator('b').textContent()).toBe('Raw');
    expect(await linked.locator('a').getAttribute('onclick')).toBeNull();
    expect(await linked.getAttribute('title')).toMatch(/allowlist|白名单/);
    // HTML outside the allowlist has no preview at all: it stays raw source.
    const refused = page.locator('div.md-raw', { hasText: 'Refused' });
    expect(await refused.textContent()).toContain('<script>alert(1)</script>');
    expect(await refused.getAttribute('title')).toMatch(/byte for byte|逐字节/);
    expect(await page.locator('script', { hasText: 'alert' }).count()).toBe(0);
    expect(await page.locator('sup.md-footnote-ref').textContent()).toBe('[1]');
    expect(await page.locator('div.md-footnote').textContent()).toContain('The footnote text.');
    // An image alone in its paragraph is laid out as a block.
    expect(await page.locator('.md-image-wrap').getAttribute('data-alone')).toBe('');
    const img = page.locator('img.md-image');
    expect(await img.getAttribute('referrerpolicy')).toBe('no-referrer');
    expect(await img.getAttribute('title')).toBe('Logo');
  });

  test('task items, callouts and details have their controls', async () => {
    const boxes = page.locator('li.md-listItem-task input.md-task');
    expect(await boxes.evaluateAll((b) => b.map((x) => (x as HTMLInputElement).checked))).toEqual([
      false,
      true,
    ]);
    const tip = page.locator('.md-callout-quote.md-callout-tip');
    expect(await tip.locator('.md-callout-icon svg').count()).toBe(1);
    expect(await tip.locator('.md-callout-title').textContent()).toBe('Folded tip');
    const warning = page.locator('.md-callout-quote.md-callout-warning');
    expect(await warning.locator('.md-callout-toggle').count()).toBe(0);
    expect(await page.locator('div.md-callout.md-callout-info').count()).toBe(1);
    const summary = page.locator('details.md-details > summary.md-details-summary');
    expect(await summary.innerHTML()).toBe('More <b>details</b>');
  });

  test('a folded callout unfolds and folds on its head without changing the text', async () => {
    const tip = page.locator('.md-callout-quote.md-callout-tip');
    const body = tip.locator('.md-callout-body');
    expect(await tip.getAttribute('class')).toContain('is-collapsed');
    expect(await body.isVisible()).toBe(false);
    await tip.locator('.md-callout-head').click();
    expect(await body.isVisible()).toBe(true);
    expect(await tip.locator('.md-callout-toggle').textContent()).toBe('▾');
    await tip.locator('.md-callout-head').click();
    expect(await body.isVisible()).toBe(false);
    expect(await tip.locator('.md-callout-toggle').textContent()).toBe('▸');
    expect(await saved(RICH_DOCUMENT)).toBe(RICH_DOCUMENT);
  });

  test('an unedited document is saved exactly as read', async () => {
    expect(await saved(RICH_DOCUMENT)).toBe(RICH_DOCUMENT);
  });
});

describe('editing inside a block changes only that block', () => {
  test('typing in the embedded code editor', async () => {
    await open(RICH_DOCUMENT);
    const code = page.locator('.md-code-wrap[data-lang="ts"]');
    await code.locator('pre.md-codeBlock').click();
    await code.locator('.md-code-cm .cm-content').waitFor();
    await expect.poll(() => code.getAttribute('data-cm')).toBe('on');
    await page.keyboard.press('ControlOrMeta+End');
    await page.keyboard.type('\nconst n = 1;');
    await expect
      .poll(() => saved(RICH_DOCUMENT))
      .toBe(
        RICH_DOCUMENT.replace(
          '  return `Hello, ${name}!`;\n}\n',
          '  return `Hello, ${name}!`;\n}\nconst n = 1;\n',
        ),
      );
    // The embedded editor colours its own text.
    await expect.poll(() => code.locator('.cm-content .md-hl-keyword').count()).toBeGreaterThan(2);
    await page.keyboard.press('Escape');
    await expect.poll(() => code.getAttribute('data-cm')).toBe('off');
    expect(await code.locator('pre.md-codeBlock').textContent()).toContain('const n = 1;');
  });

  test('rewriting a display formula in its source box', async () => {
    await open(RICH_DOCUMENT);
    const formula = page.locator('div.md-preview[data-kind="math"]');
    await formula.click();
    const box = formula.locator('textarea.md-math-source');
    expect(await box.inputValue()).toBe('$$\n\\int_0^1 x^2 \\, dx = \\frac{1}{3}\n$$');
    await box.fill('$$x');
    await page.keyboard.press('Control+Enter');
    expect(await box.getAttribute('class')).toContain('is-invalid');
    await box.fill('$$\nx^3\n$$');
    await page.keyboard.press('Control+Enter');
    await expect.poll(() => box.count()).toBe(0);
    expect(await saved(RICH_DOCUMENT)).toBe(
      RICH_DOCUMENT.replace('\\int_0^1 x^2 \\, dx = \\frac{1}{3}', 'x^3'),
    );
  });

  test('Escape in a formula box keeps the formula', async () => {
    await open(RICH_DOCUMENT);
    const formula = page.locator('span.md-preview[data-kind="math"]');
    await formula.click();
    const box = formula.locator('input.md-math-source');
    expect(await box.inputValue()).toBe('e^{i\\pi} + 1 = 0');
    await box.fill('changed');
    await page.keyboard.press('Escape');
    await expect.poll(() => box.count()).toBe(0);
    expect(await saved(RICH_DOCUMENT)).toBe(RICH_DOCUMENT);
  });

  test('typing in a table cell', async () => {
    await open(RICH_DOCUMENT);
    await page.locator('table.md-table td', { hasText: 'alpha' }).click();
    await page.keyboard.press('End');
    await page.keyboard.type('!');
    const out = await saved(RICH_DOCUMENT);
    const [before, after] = [RICH_DOCUMENT.split('\n'), out.split('\n')];
    const changed = before.flatMap((line, i) => (after[i] === line ? [] : [i]));
    // Only lines of the table block differ; everything around it is kept.
    const first = before.indexOf('| Name | Kind | Count |');
    expect(changed.length).toBeGreaterThan(0);
    for (const i of changed) expect(i >= first && i < first + 4).toBe(true);
    expect(out.split('\n').length).toBe(before.length);
    expect(out).toContain('alpha!');
  });

  test('a raw HTML block opened and applied unchanged is written back byte for byte', async () => {
    await open(RICH_DOCUMENT);
    const block = page.locator('.md-html-block', { hasText: 'linked' });
    await block.click();
    const box = block.locator('textarea.md-html-source');
    expect(await box.inputValue()).toBe(
      '<div align="center"><b>Raw</b> <i>HTML</i>, <a href="https://example.com" onclick="steal()">linked</a></div>',
    );
    await page.keyboard.press('Control+Enter');
    await expect.poll(() => box.count()).toBe(0);
    expect(await saved(RICH_DOCUMENT)).toBe(RICH_DOCUMENT);
  });

  test('ticking a task changes only its marker', async () => {
    await open(RICH_DOCUMENT);
    await page.locator('input.md-task').first().click();
    expect(await saved(RICH_DOCUMENT)).toBe(
      RICH_DOCUMENT.replace('- [ ] write the tests', '- [x] write the tests'),
    );
  });
});

describe('code block fields and actions', () => {
  const CODE = ['```', 'a', '', 'b', '```', ''].join('\n');

  test('typing a language sets it at once and offers matching names', async () => {
    await open(CODE);
    const lang = page.locator('input.md-code-lang');
    await lang.click();
    await page.keyboard.type('js');
    expect(await page.evaluate(() => (window as any).ed.getDocument().firstChild.attrs.lang)).toBe(
      'js',
    );
    const items = page.locator('.md-code-lang-menu.is-open .md-code-lang-item');
    expect((await items.allTextContents()).slice(0, 4)).toEqual(['js', 'jsx', 'json', 'json5']);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    expect(await saved(CODE)).toBe(CODE.replace('```\na', '```jsx\na'));
    await page.locator('input.md-code-meta').click();
    await page.keyboard.type(' title="x" ');
    expect(await saved(CODE)).toBe(CODE.replace('```\na', '```jsx title="x"\na'));
  });

  test('convert to text makes one paragraph per line', async () => {
    await open(CODE);
    await page.locator('pre.md-codeBlock').click();
    await page.keyboard.press('Escape');
    await page.locator('pre.md-codeBlock').click();
    await page.locator('.md-code-to-text').click();
    const doc = await page.evaluate(() => (window as any).ed.getDocument().toJSON());
    expect(doc.content.map((p: any) => p.content?.[0]?.text ?? '')).toEqual(['a', '', 'b']);
  });
});

describe('the table toolbar', () => {
  const TABLE = ['| a | b |', '| - | - |', '| 1 | 2 |', '| 3 | 4 |', ''].join('\n');
  const cells = () =>
    page
      .locator('table.md-table tr')
      .evaluateAll((rows) => rows.map((r) => [...r.children].map((c) => c.textContent ?? '')));

  async function inCell(text: string) {
    await page.locator('table.md-table td, table.md-table th', { hasText: text }).click();
    await expect.poll(() => page.locator('.md-table-wrap').getAttribute('data-active')).toBe('on');
  }
  async function menu(op: string) {
    await page.locator('.md-table-menu-btn').click();
    await page.locator(`.md-table-menu-item[data-op="${op}"]`).click();
  }

  test.each([
    [
      'insertRowAbove',
      '1',
      [
        ['a', 'b'],
        ['', ''],
        ['1', '2'],
        ['3', '4'],
      ],
    ],
    [
      'insertColumnRight',
      '1',
      [
        ['a', '', 'b'],
        ['1', '', '2'],
        ['3', '', '4'],
      ],
    ],
    [
      'moveRowDown',
      '1',
      [
        ['a', 'b'],
        ['3', '4'],
        ['1', '2'],
      ],
    ],
    [
      'moveColumnRight',
      '1',
      [
        ['b', 'a'],
        ['2', '1'],
        ['4', '3'],
      ],
    ],
    [
      'deleteRow',
      'a',
      [
        ['1', '2'],
        ['3', '4'],
      ],
    ],
    ['deleteColumn', '2', [['a'], ['1'], ['3']]],
  ])('%s from the cell %j', async (op, cell, expected) => {
    await open(TABLE);
    await inCell(cell);
    await menu(op);
    expect(await cells()).toEqual(expected);
  });

  test('typing outside a table leaves the table as it is drawn', async () => {
    await open(`Before the table.\n\n${TABLE}\nAfter the table.\n`);
    await page.locator('.md-editor > p', { hasText: 'After' }).click();
    await page.keyboard.press('End');
    await page.evaluate(() => {
      const w = window as unknown as { __tableWrites: number };
      w.__tableWrites = 0;
      new MutationObserver((list) => (w.__tableWrites += list.length)).observe(
        document.querySelector('.md-table-wrap')!,
        { subtree: true, attributes: true, childList: true },
      );
    });
    await page.keyboard.type('abc');
    const written = await page.evaluate(
      () => (window as unknown as { __tableWrites: number }).__tableWrites,
    );
    expect(await page.locator('.md-editor > p', { hasText: 'After' }).textContent()).toBe(
      'After the table.abc',
    );
    expect(written).toBe(0);
  });

  test('entries that cannot apply are disabled', async () => {
    await open(TABLE);
    await inCell('a');
    await page.locator('.md-table-menu-btn').click();
    const disabled = await page
      .locator('.md-table-menu-item:disabled')
      .evaluateAll((items) => items.map((i) => (i as HTMLElement).dataset.op));
    expect(disabled).toEqual(['moveRowUp', 'moveColumnLeft']);
    await page.keyboard.press('Escape');
  });

  test('the size grid resizes, alignment toggles and delete leaves a paragraph', async () => {
    await open(TABLE);
    await inCell('4');
    await page.locator('.md-table-size').click();
    await page.locator('.md-table-size-cell[data-rows="2"][data-cols="3"]').click();
    expect(await cells()).toEqual([
      ['a', 'b', ''],
      ['1', '2', ''],
    ]);
    await inCell('b');
    const center = page.locator(
      '.md-table-bar button[aria-label="Align center"], .md-table-bar button[aria-label="居中"]',
    );
    await center.click();
    expect(await saved(TABLE)).toContain(':-:');
    await expect.poll(() => center.getAttribute('aria-pressed')).toBe('true');
    await page.locator('.md-table-delete').click();
    expect(await page.locator('table.md-table').count()).toBe(0);
    expect(await page.evaluate(() => (window as any).ed.getDocument().toJSON())).toEqual({
      type: 'doc',
      content: [{ type: 'paragraph' }],
    });
  });
});

describe('loading', () => {
  test('without custom highlights, code is coloured by decorations', async () => {
    const fresh = await openFixturePage();
    await fresh.evaluate(() => {
      (window as any).Highlight = undefined;
    });
    await open(PLAIN_DOCUMENT, fresh);
    const strings = fresh.locator('pre.md-codeBlock .md-hl-string');
    await expect.poll(() => strings.allTextContents()).toEqual(['"hi"']);
    expect(await fresh.locator('pre.md-codeBlock .md-hl-builtin').allTextContents()).toEqual([
      'print',
    ]);
    await fresh.context().close();
  });

  test('a document without diagrams loads no diagram or chart library', async () => {
    const fresh = await openFixturePage();
    const requests: string[] = [];
    fresh.on('request', (r) => requests.push(r.url()));
    await open(PLAIN_DOCUMENT, fresh);
    await fresh.waitForSelector('.md-preview[data-kind="math"] .katex');
    await expect
      .poll(() => fresh.evaluate(() => (CSS as any).highlights.has('md-hl-string')))
      .toBe(true);
    expect(requests.some((u) => /katex/.test(u))).toBe(true);
    expect(requests.some((u) => /lowlight|highlight\.js/.test(u))).toBe(true);
    const diagram = requests.filter((u) => /mermaid|echarts|flowchart|json5|raphael/i.test(u));
    expect(diagram).toEqual([]);
    await fresh.context().close();
  });
});

describe('the block drag handle', () => {
  const TEXT = ['first', '', 'second', '', 'third', ''].join('\n');

  async function drag(from: string, toY: (boxes: { y: number; height: number }[]) => number) {
    await open(TEXT);
    const paragraphs = page.locator('.md-editor > p');
    const boxes = await paragraphs.evaluateAll((ps) =>
      ps.map((p) => {
        const r = p.getBoundingClientRect();
        return { y: r.top, height: r.height };
      }),
    );
    await page.locator('.md-editor > p', { hasText: from }).hover();
    const handle = page.locator('.block-drag-handle.is-visible');
    await handle.waitFor();
    const box = (await handle.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, toY(boxes), { steps: 4 });
    await page.mouse.up();
  }
  const order = () => page.locator('.md-editor > p').allTextContents();

  test('dropping a block below the last one moves it to the end', async () => {
    await drag('first', (b) => b[2].y + b[2].height + 4);
    expect(await order()).toEqual(['second', 'third', 'first']);
    expect(await saved(TEXT)).toBe('second\n\nthird\n\nfirst\n');
  });

  test('dropping the second block just below itself changes nothing', async () => {
    await drag('second', (b) => b[2].y + 1);
    expect(await order()).toEqual(['first', 'second', 'third']);
    expect(await saved(TEXT)).toBe(TEXT);
  });
});

describe('wiki links and tags', () => {
  test('links, embeds and tags are decorated and a Ctrl+click opens the note', async () => {
    await page.evaluate((text) => {
      const w = window as any;
      w.blocksEditor?.destroy();
      const host = document.getElementById('host')!;
      host.innerHTML = '';
      w.opened = [];
      w.blocksEditor = new w.editorModule.RichEditorCore(host, {
        initialText: text,
        autoFocus: false,
        onOpenNote: (target: string, anchor: string | null) => w.opened.push([target, anchor]),
      });
      w.ed = w.blocksEditor.handle;
    }, RICH_DOCUMENT);
    const link = page.locator('.md-wikilink');
    expect(await link.getAttribute('data-wikilink')).toBe('Other note');
    expect(await link.getAttribute('data-anchor')).toBe('Part');
    expect(await page.locator('.md-embed').getAttribute('data-wikilink')).toBe('diagram.png');
    expect(await page.locator('img.md-embed-image').getAttribute('alt')).toBe('diagram.png');
    expect(await page.locator('.md-tag').evaluateAll((t) => t.map((x) => x.textContent))).toEqual([
      '#project/zarvel',
    ]);
    await link.click({ modifiers: ['Control'] });
    expect(await page.evaluate(() => (window as any).opened)).toEqual([['Other note', 'Part']]);
    expect(await saved(RICH_DOCUMENT)).toBe(RICH_DOCUMENT);
  });

  test('typing [[ offers note names and Enter completes the link', async () => {
    await page.evaluate(() => {
      const w = window as any;
      w.blocksEditor?.destroy();
      const host = document.getElementById('host')!;
      host.innerHTML = '';
      w.blocksEditor = new w.editorModule.RichEditorCore(host, {
        initialText: 'start\n',
        noteNames: () => ['Zeta', 'Alpha notes', ' Alpha ', 'Beta'],
      });
      w.ed = w.blocksEditor.handle;
    });
    await page.locator('.md-editor p').click();
    await page.keyboard.press('End');
    await page.keyboard.type(' [[al');
    const items = page.locator('.md-wiki-popup .md-wiki-item');
    await expect.poll(() => items.allTextContents()).toEqual(['Alpha', 'Alpha notes']);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.locator('.md-wiki-popup').count()).toBe(0);
    expect(await saved('start\n')).toBe('start [[Alpha notes]]\n');
  });
});
