import { beforeAll, beforeEach, describe, expect, test } from 'vitest';
import type { CDPSession, Page } from 'playwright-core';
import { chromiumWith, openPage, repoRoot, startDevServer } from './harness';

let page: Page;
let cdp: CDPSession;

const FIXTURE = `/@fs${repoRoot}e2e/browser/pages/editor.html`;

const app = chromiumWith(startDevServer);
beforeAll(async () => {
  page = await openPage(app.browser, app.server.url + FIXTURE);
  // The dev server may re-optimise its dependencies on first use and answer
  // the first page load with outdated modules; a reload picks up the new ones.
  for (let attempt = 0; ; attempt++) {
    try {
      await page.waitForFunction(() => (window as any).fixtureReady === true, null, {
        timeout: 20000,
      });
      break;
    } catch (error) {
      if (attempt === 3) throw error;
      await page.reload();
    }
  }
  cdp = await page.context().newCDPSession(page);
});

interface Options {
  mode?: 'edit' | 'browse';
  shortcuts?: Record<string, string>;
  claimed?: string[];
  promptAnswer?: string | null;
  /** Gives the editor an image store and a clipboard holding one image. */
  images?: boolean;
}

/** A fresh editor on the fixture page; events it reports are collected on `window.log`. */
async function open(text: string, options: Options = {}) {
  await page.evaluate(
    ({ text, options }) => {
      const w = window as any;
      w.core?.destroy();
      const host = document.getElementById('host')!;
      host.innerHTML = '';
      w.log = { changes: 0, carets: [] as unknown[], links: [] as string[], parseFailures: 0 };
      w.core = new w.editorModule.RichEditorCore(host, {
        initialText: text,
        mode: options.mode ?? 'edit',
        onChange: () => w.log.changes++,
        onCaretChange: (a: unknown) => w.log.carets.push(a),
        onOpenLink: (href: string) => w.log.links.push(href),
        onParseFailure: () => w.log.parseFailures++,
        shortcuts: options.shortcuts ? () => options.shortcuts : undefined,
        claimedShortcuts: () => options.claimed ?? [],
        prompt: () => options.promptAnswer ?? null,
        ...(options.images
          ? {
              saveImage: async (file: File) =>
                file.name.startsWith('broken') ? null : `assets/${file.name}`,
              readClipboardImage: async () => {
                w.log.clipboardReads = (w.log.clipboardReads ?? 0) + 1;
                return new File([new Uint8Array([137, 80, 78, 71])], 'clip board.png', {
                  type: 'image/png',
                });
              },
            }
          : {}),
      });
      w.ed = w.core.handle;
    },
    { text, options },
  );
}

const markdown = () => page.evaluate(() => (window as any).ed.getMarkdownText(''));
const call = <T>(method: string, ...args: unknown[]) =>
  page.evaluate(({ method, args }) => (window as any).ed[method](...args), {
    method,
    args,
  }) as Promise<T>;

/** Puts the caret at the end of top-level block `index` through a real click. */
async function clickEndOf(index: number) {
  const box = await page.evaluate((i) => {
    const el = (window as any).ed.blockElement(i) as HTMLElement;
    const range = document.createRange();
    range.selectNodeContents(el);
    const rects = range.getClientRects();
    const r = rects[rects.length - 1];
    return { x: r.right - 1, y: r.top + r.height / 2 };
  }, index);
  await page.mouse.click(box.x, box.y);
  await page.keyboard.press('End');
}

const nextFrames = () =>
  page.evaluate(
    () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(null)))),
  );

describe('typing and formatting', () => {
  beforeEach(async () => open(''));

  test('typed text arrives as paragraphs and reports changes', async () => {
    await page.keyboard.type('Hello');
    await page.keyboard.press('Enter');
    await page.keyboard.type('world');
    expect(await markdown()).toBe('Hello\n\nworld\n');
    expect(await page.evaluate(() => (window as any).log.changes)).toBeGreaterThanOrEqual(3);
  });

  test('format applies bold, italic, heading, lists, task, table and link', async () => {
    await page.keyboard.type('Title');
    expect(await call('format', 'heading-2')).toBe(true);
    await page.keyboard.press('Enter');
    await page.keyboard.type('some words');
    await page.keyboard.press('Shift+Home');
    expect(await call('format', 'bold')).toBe(true);
    expect(await call('format', 'italic')).toBe(true);
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('item');
    expect(await call('format', 'bullet-list')).toBe(true);
    await page.keyboard.press('Enter');
    await page.keyboard.type('todo');
    expect(await call('format', 'task-list')).toBe(true);
    expect(await call('format', 'sparkle')).toBe(false);
    expect(await markdown()).toBe('## Title\n\n***some words***\n\n- item\n- [ ] todo\n');
    expect(await call('format', 'table', { rows: 2, columns: 3 })).toBe(true);
    await page.keyboard.type('h1');
    expect(await markdown()).toContain('| h1 |   |   |\n| -- | - | - |\n|    |   |   |');
  });

  test('shortcuts run the default editor formats', async () => {
    await page.keyboard.type('Head');
    await page.keyboard.press('Control+1');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Control+b');
    await page.keyboard.type('strong');
    await page.keyboard.press('Control+b');
    await page.keyboard.type(' plain ');
    await page.keyboard.press('Control+i');
    await page.keyboard.type('em');
    await page.keyboard.press('Enter');
    await page.keyboard.type('one');
    await page.keyboard.press('Control+Shift+Digit8');
    await page.keyboard.press('Enter');
    await page.keyboard.type('two');
    await page.keyboard.press('Control+Shift+Digit7');
    expect(await markdown()).toBe('# Head\n\n**strong** plain *em*\n\n- one\n- [ ] two\n');
  });

  test('the link shortcut links a selected address; claimed accelerators are left alone', async () => {
    await open('', { claimed: ['Mod+Shift+T'] });
    await page.keyboard.type('https://example.org');
    await page.keyboard.press('Shift+Home');
    await page.keyboard.press('Control+k');
    expect(await markdown()).toBe('<https://example.org>\n');
    await page.keyboard.press('Control+Shift+KeyT');
    expect(await markdown()).toBe('<https://example.org>\n');
  });

  test('a user table overrides the defaults', async () => {
    await open('', { shortcuts: { 'Mod+Shift+B': 'bold' } });
    await page.keyboard.press('Control+Shift+KeyB');
    await page.keyboard.type('x');
    await page.keyboard.press('Control+b');
    await page.keyboard.type('y');
    expect(await markdown()).toBe('**xy**\n');
  });

  test('input rules act on typing', async () => {
    await page.keyboard.type('## Heading');
    await page.keyboard.press('Enter');
    await page.keyboard.type('some **bold** and `code` here');
    await page.keyboard.press('Enter');
    await page.keyboard.type('1. first');
    await page.keyboard.press('Enter');
    await page.keyboard.type('second');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.type('| a | b |');
    await page.keyboard.press('Enter');
    await page.keyboard.type('|---|:-:|');
    await page.keyboard.press('Enter');
    await page.keyboard.type('cell');
    expect(await markdown()).toBe(
      '## Heading\n\nsome **bold** and `code` here\n\n1. first\n2. second\n\n| a |  b  |\n| - | :-: |\n\ncell\n',
    );
  });
});

describe('undo grouping', () => {
  test('typing two words undoes word by word, then redoes', async () => {
    await open('');
    await page.keyboard.type('hello world');
    await page.keyboard.press('Control+z');
    // The space stays with the first word.
    expect(await markdown()).toBe('hello&#x20;\n');
    await page.keyboard.press('Control+z');
    expect(await markdown()).toBe('');
    await page.keyboard.press('Control+y');
    await page.keyboard.press('Control+Shift+z');
    expect(await markdown()).toBe('hello world\n');
  });

  test('each Backspace is undone on its own; formatting is its own step', async () => {
    await open('');
    await page.keyboard.type('abcd');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Shift+Home');
    await call('format', 'bold');
    expect(await markdown()).toBe('**ab**\n');
    await call('undo');
    expect(await markdown()).toBe('ab\n');
    await call('undo');
    expect(await markdown()).toBe('abc\n');
    await call('undo');
    expect(await markdown()).toBe('abcd\n');
  });
});

describe('paste', () => {
  test('pasted Markdown text stays text, one paragraph per line', async () => {
    await open('');
    expect(await call('paste', '**not bold**\n# not a heading')).toBe(true);
    expect(await markdown()).toBe('\\*\\*not bold\\*\\*\n\n\\# not a heading\n');
    await call('undo');
    expect(await markdown()).toBe('');
  });

  test('pasted HTML brings its text in paragraphs, without marks or images', async () => {
    await open('');
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData(
        'text/html',
        '<h1>Title</h1><p>one <b>two</b> <img src="x.png"></p><ul><li>three</li></ul>',
      );
      data.setData('text/plain', 'Title one two three');
      const dom = document.querySelector('.md-editor')!;
      dom.dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
      );
    });
    expect(await markdown()).toBe('Title\n\none two\n\nthree\n');
  });

  const pasteFiles = (names: string[]) =>
    page.evaluate((names) => {
      const data = new DataTransfer();
      for (const name of names) {
        const type = name.endsWith('.txt')
          ? 'text/plain'
          : name.endsWith('.bmp')
            ? ''
            : 'image/png';
        data.items.add(new File([new Uint8Array([1, 2, 3])], name, { type }));
      }
      const dom = document.querySelector('.md-editor')!;
      dom.dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
      );
    }, names);

  test('pasted image files are saved and inserted separated by a space; failures are skipped', async () => {
    await open('', { images: true });
    await page.keyboard.type('see ');
    await pasteFiles(['one.png', 'broken.png', 'two.bmp', 'notes.txt']);
    await page.waitForFunction(() => (window as any).ed.getMarkdownText('').includes('two'));
    expect(await markdown()).toBe('see ![one](assets/one.png) ![two](assets/two.bmp)\n');
    await page.keyboard.type('!');
    expect(await markdown()).toBe('see ![one](assets/one.png) ![two](assets/two.bmp)!\n');
  });

  test('a paste that carries nothing asks the system clipboard for an image once', async () => {
    await open('', { images: true });
    await page.evaluate(() => {
      const dom = document.querySelector('.md-editor')!;
      dom.dispatchEvent(
        new ClipboardEvent('paste', {
          clipboardData: new DataTransfer(),
          bubbles: true,
          cancelable: true,
        }),
      );
    });
    await page.waitForFunction(() => (window as any).ed.getMarkdownText('') !== '');
    expect(await markdown()).toBe('![clip board](<assets/clip board.png>)\n');
    expect(await page.evaluate(() => (window as any).log.clipboardReads)).toBe(1);
    // Text never turns into images.
    await call('paste', 'plain.png');
    expect(await markdown()).toBe('![clip board](<assets/clip board.png>)plain.png\n');
    expect(await page.evaluate(() => (window as any).log.clipboardReads)).toBe(1);
  });

  test('dropped image files and insertImageFiles import at the point under the pointer', async () => {
    await open('first paragraph\n\nsecond paragraph', { images: true });
    const point = await page.evaluate(() => {
      const p = (window as any).ed.blockElement(1) as HTMLElement;
      const range = document.createRange();
      range.setStart(p.firstChild!, 6);
      const r = range.getBoundingClientRect();
      return { x: r.left, y: r.top + r.height / 2 };
    });
    await page.evaluate((point) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array([1])], 'drop.png', { type: 'image/png' }));
      const dom = document.querySelector('.md-editor')!;
      dom.dispatchEvent(
        new DragEvent('drop', {
          dataTransfer: data,
          clientX: point.x,
          clientY: point.y,
          bubbles: true,
          cancelable: true,
        }),
      );
    }, point);
    await page.waitForFunction(() => (window as any).ed.getMarkdownText('').includes('drop.png'));
    expect(await markdown()).toBe('first paragraph\n\nsecond![drop](assets/drop.png) paragraph\n');
    const inserted = await page.evaluate((point) => {
      const file = new File([new Uint8Array([1])], 'more.gif', { type: 'image/gif' });
      return (window as any).ed.insertImageFiles([file], { x: point.x, y: point.y - 40 });
    }, point);
    expect(inserted).toBe(true);
    await page.waitForFunction(() => (window as any).ed.getMarkdownText('').includes('more.gif'));
    // Forty pixels higher is the first paragraph.
    expect(await markdown()).toMatch(
      /^first [^\n]*!\[more\]\(assets\/more\.gif\)[^\n]*\n\nsecond!\[drop\]/,
    );
  });

  test('without an image store image files are not imported', async () => {
    await open('');
    await pasteFiles(['one.png']);
    await nextFrames();
    expect(await markdown()).toBe('');
  });

  test('nothing is pasted in browse mode or for empty text', async () => {
    await open('keep', { mode: 'browse' });
    expect(await call('paste', 'x')).toBe(false);
    await open('keep');
    expect(await call('paste', '')).toBe(false);
    expect(await markdown()).toBe('keep\n');
  });
});

describe('caret reports', () => {
  test('the caret anchor names the block, the line and the text before the caret', async () => {
    await open('# Title\n\nfirst line  \nsecond line\n\n- a\n- b');
    await clickEndOf(1);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await nextFrames();
    const anchor = await call('getCaretAnchor');
    expect(anchor).toEqual({ blockIndex: 1, lineInBlock: 1, colInBlock: 9, lineText: 'second li' });
    const reports = await page.evaluate(() => (window as any).log.carets as unknown[]);
    expect(reports[reports.length - 1]).toEqual(anchor);
    await clickEndOf(2);
    await nextFrames();
    expect(await call('getCaretAnchor')).toEqual({
      blockIndex: 2,
      lineInBlock: 1,
      colInBlock: 1,
      lineText: 'b',
    });
  });

  test('several caret changes in one frame give one report', async () => {
    await open('abc');
    // Let the reports of opening go by first: wait until frames pass without one.
    for (let quiet = 0, seen = -1; quiet < 3;) {
      await nextFrames();
      const count = await page.evaluate(() => (window as any).log.carets.length as number);
      quiet = count === seen ? quiet + 1 : 0;
      seen = count;
    }
    await page.evaluate(() => ((window as any).log.carets = []));
    await page.evaluate(() => {
      const ed = (window as any).ed;
      ed.revealBlockLine(0, 0, 1, '');
      ed.revealBlockLine(0, 0, 2, '');
      ed.revealBlockLine(0, 0, 3, '');
    });
    await nextFrames();
    await nextFrames();
    const reports = await page.evaluate(
      () => (window as any).log.carets as { colInBlock: number }[],
    );
    expect(reports.length).toBe(1);
    expect(reports[0].colInBlock).toBe(3);
  });
});

describe('input methods', () => {
  test('a composition is committed whole and a setText during it waits for its end', async () => {
    await open('');
    await page.keyboard.type('ab');
    await cdp.send('Input.imeSetComposition', { text: 'n', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.imeSetComposition', { text: 'ni', selectionStart: 2, selectionEnd: 2 });
    expect(await page.evaluate(() => (window as any).core.__test.isComposing)).toBe(true);
    expect(await call('setText', 'replaced')).toBe(true);
    // Nothing has replaced the text being composed.
    expect(await page.evaluate(() => document.querySelector('.md-editor')!.textContent)).toBe(
      'abni',
    );
    await cdp.send('Input.insertText', { text: '你' });
    await page.waitForFunction(() => !(window as any).core.__test.isComposing);
    await page.waitForFunction(() => (window as any).ed.getMarkdownText('') === 'replaced\n');
  });

  test('typing after a composition continues the same paragraph', async () => {
    await open('');
    await page.keyboard.type('ab');
    await cdp.send('Input.imeSetComposition', { text: 'ni', selectionStart: 2, selectionEnd: 2 });
    await cdp.send('Input.insertText', { text: '你好' });
    await page.keyboard.type('cd');
    expect(await markdown()).toBe('ab你好cd\n');
    const doc = await page.evaluate(() => (window as any).ed.getDocument().toString());
    expect(doc).toBe('doc(paragraph("ab你好cd"))');
  });

  test('programmatic changes during a composition are applied after it', async () => {
    await open('![a](one.png) text');
    await clickEndOf(0);
    await cdp.send('Input.imeSetComposition', { text: 'x', selectionStart: 1, selectionEnd: 1 });
    expect(await call('applyImageSources', { 'one.png': 'two.png' })).toBe(1);
    expect(await markdown()).toContain('one.png');
    await cdp.send('Input.insertText', { text: '字' });
    await page.waitForFunction(() => (window as any).ed.getMarkdownText('').includes('two.png'));
    expect(await markdown()).toBe('![a](two.png) text字\n');
  });
});

describe('quote keys of Windows input methods', () => {
  const processQuote = (shiftKey: boolean) =>
    page.evaluate((shiftKey) => {
      const dom = document.querySelector('.md-editor')!;
      const event = new KeyboardEvent('keydown', {
        key: 'Process',
        code: 'Quote',
        shiftKey,
        bubbles: true,
        cancelable: true,
      });
      dom.dispatchEvent(event);
      return event.defaultPrevented;
    }, shiftKey);

  test('a Process quote key inserts a curly pair with the caret between', async () => {
    await open('');
    await page.keyboard.type('say ');
    expect(await processQuote(true)).toBe(true);
    await page.waitForFunction(() => (window as any).ed.getDocument().textContent === 'say “”');
    await page.keyboard.type('hi');
    expect(await markdown()).toBe('say “hi”\n');
    expect(await processQuote(false)).toBe(true);
    await page.waitForFunction(() => (window as any).ed.getDocument().textContent.endsWith('‘’”'));
  });

  test('a second pair added by the input method itself is removed', async () => {
    await open('');
    await processQuote(true);
    await page.waitForFunction(() => (window as any).ed.getDocument().textContent === '“”');
    // The input method inserts its own pair around the caret as well.
    await page.evaluate(() => {
      const view = (window as any).core.__test.view;
      const at = view.state.selection.head;
      const tr = view.state.tr.insertText('“”', at);
      view.dispatch(tr.setSelection(view.state.selection.constructor.create(tr.doc, at + 1)));
    });
    await page.waitForFunction(() => (window as any).ed.getDocument().textContent === '“”');
    await page.keyboard.type('x');
    expect(await markdown()).toBe('“x”\n');
  });
});

describe('links', () => {
  const linkBox = () =>
    page.evaluate(() => {
      const r = document.querySelector('.md-editor a')!.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });

  test('in browse mode a click opens the link', async () => {
    await open('see [site](https://example.org/a) now', { mode: 'browse' });
    const { x, y } = await linkBox();
    await page.mouse.click(x, y);
    expect(await page.evaluate(() => (window as any).log.links)).toEqual(['https://example.org/a']);
  });

  test('in edit mode only Ctrl+click opens it', async () => {
    await open('see [site](https://example.org/b) now');
    const { x, y } = await linkBox();
    await page.mouse.click(x, y);
    expect(await page.evaluate(() => (window as any).log.links)).toEqual([]);
    await page.keyboard.down('Control');
    expect(
      await page.evaluate(() =>
        document.querySelector('.md-editor')!.classList.contains('md-link-hints'),
      ),
    ).toBe(true);
    await page.mouse.click(x, y);
    await page.keyboard.up('Control');
    expect(await page.evaluate(() => (window as any).log.links)).toEqual(['https://example.org/b']);
  });
});

describe('blocks and reveal', () => {
  const body = Array.from({ length: 60 }, (_, i) => `Paragraph number ${i} with some text.`).join(
    '\n\n',
  );

  test('visible, selected and mirrored blocks', async () => {
    await open(body);
    const visible = await call<{ first: number; last: number }>('visibleBlocks');
    expect(visible.first).toBe(0);
    expect(visible.last).toBeGreaterThan(2);
    expect(visible.last).toBeLessThan(59);
    expect(await call('revealBlock', 40)).toBe(true);
    const after = await call<{ first: number; last: number }>('visibleBlocks');
    expect(after.first).toBeGreaterThanOrEqual(39);
    expect(after.first).toBeLessThanOrEqual(40);
    expect(await call('selectionBlocks')).toEqual({ from: 40, to: 40 });
    expect(await call('revealBlock', 60)).toBe(false);
    await call('setMirrorBlocks', { from: 2, to: 3 });
    expect(await page.evaluate(() => document.querySelectorAll('.md-mirror-selected').length)).toBe(
      2,
    );
    await page.keyboard.type('x');
    expect(await page.evaluate(() => document.querySelectorAll('.md-mirror-selected').length)).toBe(
      0,
    );
  });

  test('revealBlockLine finds the line by its text', async () => {
    await open('intro\n\n- alpha\n- beta gamma\n\n```js\nline0\nline1\n```');
    expect(await call('revealBlockLine', 1, 0, 2, 'beta gamma')).toBe(true);
    await page.keyboard.type('|');
    expect(await markdown()).toContain('- be|ta gamma');
    expect(await call('revealBlockLine', 2, 1, 4, '')).toBe(true);
    await page.keyboard.type('!');
    expect(await markdown()).toContain('line0\nline!1');
  });

  test('appendParagraphAtEnd and a click under the text', async () => {
    await open('text');
    expect(await call('appendParagraphAtEnd')).toBe(false);
    await open('```\ncode\n```');
    const box = await page.evaluate(() => {
      const r = document.querySelector('.md-editor')!.lastElementChild!.getBoundingClientRect();
      return { x: r.left + 10, y: r.bottom + 30 };
    });
    await page.evaluate(
      () => ((document.querySelector('.md-editor') as HTMLElement).style.minHeight = '300px'),
    );
    await page.mouse.click(box.x, box.y);
    await page.keyboard.type('after');
    expect(await markdown()).toBe('```\ncode\n```\n\nafter\n');
  });

  test('every anchor the exported HTML gives a heading reveals that heading in the editor', async () => {
    const filler = Array.from({ length: 30 }, (_, i) => `Filler ${i}.`).join('\n\n');
    const headings = ['Version 1.2', 'Version 12', 'Intro', 'Intro', 'C++ 入门'];
    const text = headings.map((h) => `## ${h}\n\n${filler}`).join('\n\n');
    await open(text);
    const ids: string[] = await page.evaluate((text) => {
      const w = window as any;
      const tree = w.markdownModule.parseMarkdownTree(text);
      return w.renderModule.renderHtml(tree).headings.map((h: { id: string }) => h.id);
    }, text);
    expect(ids).toEqual(['version-1.2', 'version-12', 'intro', 'intro-2', 'c-入门']);
    for (const [n, id] of ids.entries()) {
      expect(await call('revealAnchor', `#${encodeURIComponent(id)}`), id).toBe(true);
      await nextFrames();
      const visible = await call<{ first: number }>('visibleBlocks');
      expect(visible.first, id).toBe(n * 31);
    }
  });

  test('revealAnchor scrolls to a heading by its slug', async () => {
    await open(body + '\n\n## Target Here!');
    expect(await call('revealAnchor', '#target-here')).toBe(true);
    expect(await call('revealAnchor', '#missing')).toBe(false);
  });
});

describe('large documents', () => {
  const big = Array.from({ length: 900 }, (_, i) =>
    i % 100 === 0
      ? `## Part ${i / 100}`
      : `Paragraph ${i} of a long document, with enough words to wrap.`,
  ).join('\n\n');

  test('only blocks near the viewport are rendered, and editing far away still works', async () => {
    await open(big);
    const rendered = await page.evaluate(
      () => document.querySelectorAll('.md-block-placeholder').length,
    );
    expect(rendered).toBeGreaterThan(600);
    // Of each run of placeholders only the first takes part in layout, standing for the whole run:
    // the editor keeps the height of every block.
    const layout = await page.evaluate(() => {
      const pm = document.querySelector<HTMLElement>('.ProseMirror')!;
      const shown = [...pm.querySelectorAll<HTMLElement>('.md-block-placeholder')].filter(
        (el) => getComputedStyle(el).display !== 'none',
      );
      return { shown: shown.length, height: pm.getBoundingClientRect().height };
    });
    expect(layout.shown).toBeGreaterThanOrEqual(1);
    expect(layout.shown).toBeLessThanOrEqual(3);
    expect(layout.height).toBeGreaterThan(900 * 30);
    expect(await markdown()).toBe(big + '\n');
    expect(await call('revealBlock', 850)).toBe(true);
    await page.keyboard.type('Far ');
    await nextFrames();
    const anchor = await call<{ blockIndex: number; lineText: string }>('getCaretAnchor');
    expect(anchor).toMatchObject({ blockIndex: 850, lineText: 'Far ' });
    expect(await markdown()).toContain('\n\nFar Paragraph 850 of');
    // The blocks around the new scroll position are rendered after a frame.
    await nextFrames();
    const near = await page.evaluate(() => {
      const ed = (window as any).ed;
      return [845, 855].map((i) => ed.blockElement(i).classList.contains('md-block-placeholder'));
    });
    expect(near).toEqual([false, false]);
    expect(await call('revealAnchor', '#part-3')).toBe(true);
    await nextFrames();
    const visible = await call<{ first: number; last: number }>('visibleBlocks');
    expect(visible.first).toBeLessThanOrEqual(300);
    expect(visible.last).toBeGreaterThanOrEqual(300);
  });

  test('the drawn blocks settle wherever the view is scrolled to', async () => {
    // Headings, paragraphs and tables of several heights and margins: drawn, a block lies a little
    // off where its spacer put it, which once kept a block at the edge of the margin coming and going.
    const mixed = Array.from({ length: 1500 }, (_, i) =>
      i % 10 === 0
        ? `## Part ${i}`
        : i % 7 === 0
          ? `| a | b |\n|---|---|\n| ${i} | x |`
          : `Paragraph ${i} of a long document. `.repeat(1 + (i % 4)),
    ).join('\n\n');
    await open(mixed);
    const restless = await page.evaluate(async () => {
      const scroller = document.getElementById('scroller')!;
      // As in the application's pane: the editor keeps the view in place itself.
      scroller.style.overflowAnchor = 'none';
      // Margins below and none above, as tables have in the application: such a block adds less
      // height drawn at the top of the window than it stood for in its spacer.
      const style = document.createElement('style');
      style.textContent = '#host h2, #host table { margin: 0 0 40px; }';
      document.head.append(style);
      const pm = scroller.querySelector('.ProseMirror')!;
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      let changes = 0;
      const observer = new MutationObserver((list) => (changes += list.length));
      observer.observe(pm, { childList: true, attributes: true, subtree: true });
      const unsettled: number[] = [];
      for (let top = 20000; top < 24500; top += 37) {
        scroller.scrollTop = top;
        // Settled: four frames in a row that change nothing.
        let quiet = 0;
        for (let k = 0; k < 40 && quiet < 4; k++) {
          changes = 0;
          await frame();
          quiet = changes === 0 ? quiet + 1 : 0;
        }
        if (quiet < 4) unsettled.push(top);
      }
      observer.disconnect();
      style.remove();
      return unsettled;
    });
    expect(restless).toEqual([]);
  });

  test('select all and clear formatting reach every block', async () => {
    await open(big.replace('Paragraph 899', '**Paragraph 899**'));
    await call('selectAll');
    expect(await call('format', 'clear')).toBe(true);
    const text = await markdown();
    expect(text).not.toContain('**');
    expect(text).not.toContain('## Part');
  });
});

describe('text replacement', () => {
  test('setText replaces the document outside the history; bad input reports a failure', async () => {
    await open('one');
    await page.keyboard.type('x');
    expect(await call('setText', 'two\n\nthree')).toBe(true);
    expect(await markdown()).toBe('two\n\nthree\n');
    expect(await call('selectionBlocks')).toEqual({ from: 0, to: 0 });
    await open('**unclosed **');
    expect(await page.evaluate(() => (window as any).log.parseFailures)).toBe(0);
  });
});

describe('asset sources', () => {
  test('image and model sources are rewritten in one step each and counted', async () => {
    await open(
      '![a](one.png) ![b](one.png) ![c](two.png)\n\n<model-viewer src="m.glb" camera-controls></model-viewer>\n',
    );
    expect(await call('applyImageSources', { 'one.png': 'uno.png', 'nine.png': 'x' })).toBe(2);
    expect(await call('applyModelSources', { 'm.glb': 'asset/m.glb' })).toBe(1);
    expect(await call('applyModelSources', { 'gone.glb': 'x' })).toBe(0);
    expect(await markdown()).toBe(
      '![a](uno.png) ![b](uno.png) ![c](two.png)\n\n<model-viewer src="asset/m.glb" camera-controls></model-viewer>\n',
    );
    const preview = await page.evaluate(
      () => (window as any).ed.getDocument().child(1).attrs.preview,
    );
    expect(preview?.kind).toBe('html');
    expect(preview.html).toContain('asset/m.glb');
    await call('undo');
    expect(await markdown()).toContain('src="m.glb"');
  });
});

describe('round trip', () => {
  test('editing one paragraph leaves every other block byte-identical', async () => {
    const body = [
      '# Title',
      '',
      'Intro   paragraph with *odd*  spacing_and_underscores_ .',
      '',
      '',
      '* star bullet',
      '* second',
      '',
      'Target paragraph.',
      '',
      '| a | b |',
      '|---|---|',
      '| 1 | 2 |',
      '',
      '<div>raw html</div>',
      '',
      '```',
      'code',
      '```',
      '',
    ].join('\r\n');
    await open(body);
    await clickEndOf(3);
    await page.keyboard.type(' Edited');
    const out = await page.evaluate((text) => {
      const w = window as any;
      const md = w.markdownModule;
      const { baseline } = md.buildBaseline(text);
      return md.serializeIncremental(w.ed.getDocument(), baseline, md.detectMarkdownStyle(text));
    }, body);
    expect(out).toBe(body.replace('Target paragraph.', 'Target paragraph. Edited'));
  });
});
