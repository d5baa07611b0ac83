import { beforeAll, describe, expect, test } from 'vitest';
import type { CDPSession, Page } from 'playwright-core';
import { chromiumWith, loadModule, startDevServer } from './harness';
import { openSourceFixture } from './source-fixture';

let page: Page;
let cdp: CDPSession;

const app = chromiumWith(startDevServer);
beforeAll(async () => {
  page = await openSourceFixture(app.browser, app.server);
  cdp = await page.context().newCDPSession(page);
});

/** A fresh source editor alone on the page, focused, with the caret at (line, column). */
async function mount(text: string, caret: [number, number] = [1, 1], props: object = {}) {
  await page.evaluate(
    ({ text, props }) => {
      const fx = (window as any).fx;
      fx.unmount();
      fx.renderSource({ text, ...props });
    },
    { text, props },
  );
  await page.evaluate(([line, column]) => {
    const ed = (window as any).fx.source.current;
    ed.setCaret(line, column, { focus: true });
  }, caret);
}

const getText = () => page.evaluate(() => (window as any).fx.source.current.getText() as string);
const lastChange = () =>
  page.evaluate(() => {
    const changes = (window as any).fx.log.changes as string[];
    return changes[changes.length - 1] ?? null;
  });
const shownLines = () =>
  page.evaluate(() =>
    Array.from(document.querySelectorAll('#source-pane .cm-line')).map((l) => l.textContent),
  );

describe('the source editor', () => {
  test('a body typed in it comes back byte for byte', async () => {
    await mount('');
    const body = [
      '# 标题 Title',
      '',
      'Some *text*, a [link](http://x.org) and `code` 中文，标点。',
      '',
      '| a | b |',
      '|---|---|',
      '| 1 | 2 |',
      '',
      '$$',
      'x^2 + "y"',
      '$$',
      '',
    ].join('\n');
    await page.keyboard.type(body);
    expect(await getText()).toBe(body);
    expect(await lastChange()).toBe(body);
  });

  test.each([
    ['a CRLF body stays CRLF', 'one\r\ntwo\r\n', [1, 4], 'one!\r\ntwo\r\n'],
    ['an LF body stays LF', 'one\ntwo\n', [2, 4], 'one\ntwo!\n'],
    ['mixed line breaks are kept as read', 'one\r\ntwo\nthree\r', [2, 4], 'one\r\ntwo!\nthree\r'],
    ['an escaped space is saved escaped', '&#x20;lead\r\n', [1, 99], '&#x20;lead!\r\n'],
    ['a byte-order mark is kept', '\uFEFF# T\n', [1, 99], '\uFEFF# T!\n'],
  ] as const)('%s', async (_name, text, caret, expected) => {
    await mount(text, [caret[0], caret[1]]);
    await page.keyboard.type('!');
    expect(await lastChange()).toBe(expected);
    expect(await getText()).toBe(expected);
  });

  test('an escaped space shows as a figure space, or an en space when the body has one', async () => {
    await mount('a&#x20;b\n');
    expect((await shownLines())[0]).toBe('a\u2007b');
    await mount('\u2007 a&#x20;b\n');
    expect((await shownLines())[0]).toBe('\u2007 a\u2002b');
    expect(await getText()).toBe('\u2007 a&#x20;b\n');
  });

  test('Enter continues lists, Tab and Shift-Tab move items a level', async () => {
    await mount('- one', [1, 99]);
    await page.keyboard.press('Enter');
    await page.keyboard.type('two');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await page.keyboard.type('three');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');
    // Enter on an empty item ends the list.
    await page.keyboard.press('Enter');
    expect(await getText()).toBe('- one\n    - two\n- three\n');
    await page.keyboard.press('Enter');
    await page.keyboard.type('after');
    expect(await getText()).toBe('- one\n    - two\n- three\n\nafter');

    await mount('1. a\n\n> quoted', [1, 99]);
    await page.keyboard.press('Enter');
    await page.keyboard.type('b');
    await page.evaluate(() => (window as any).fx.source.current.setCaret(4, 99));
    await page.keyboard.press('Enter');
    await page.keyboard.type('more');
    expect(await getText()).toBe('1. a\n2. b\n\n> quoted\n> more');
  });

  test.each([
    ['keeps spaces and tabs of the line', '  \tcode', '  \tcode\n  \tx'],
    ['takes no indentation from a shown escaped space', '&#x20;one', '&#x20;one\nx'],
    ['continues a quote in a list', '- > q', '- > q\n  > x'],
  ])('Enter %s', async (_name, text, expected) => {
    await mount(text, [1, 99]);
    await page.keyboard.press('Enter');
    await page.keyboard.type('x');
    expect(await getText()).toBe(expected);
  });

  test.each([
    ['four spaces', '      - a', '  - a'],
    ['a tab', '\t- a', '- a'],
    ['less than a step', '  x', 'x'],
    ['a shown escaped space stays', '&#x20;x', '&#x20;x'],
  ])('Shift-Tab takes off %s', async (_name, text, expected) => {
    await mount(text, [1, 99]);
    await page.keyboard.press('Shift+Tab');
    expect(await getText()).toBe(expected);
  });

  test('plain text gets no list continuation and no Markdown colours; switching back restores both', async () => {
    await mount('# T\n- a', [2, 99], { plainText: true });
    expect(await page.locator('#source-pane .cm-line span').count()).toBe(0);
    await page.keyboard.press('Enter');
    expect(await getText()).toBe('# T\n- a\n');
    await page.evaluate(() => (window as any).fx.renderSource({ plainText: false }));
    await page.keyboard.type('b');
    await page.keyboard.press('Enter');
    expect(await getText()).toBe('# T\n- a\nb\n');
    await page.evaluate(() => (window as any).fx.source.current.setCaret(2, 99));
    await page.keyboard.press('Enter');
    expect(await getText()).toBe('# T\n- a\n- \nb\n');
    expect(await page.locator('#source-pane .cm-line span').count()).toBeGreaterThan(0);
  });

  test('brackets and emphasis pair', async () => {
    await mount('', [1, 1]);
    await page.keyboard.type('(x) **b** [y]');
    expect(await getText()).toBe('(x) **b** [y]');
    await page.keyboard.type(' **');
    await page.keyboard.type('c');
    expect(await getText()).toBe('(x) **b** [y] **c**');

    await mount('word here', [1, 1]);
    await page.evaluate(() => {
      const view = (window as any).fx.source.current.view;
      view.dispatch({ selection: { anchor: 0, head: 4 } });
    });
    await page.keyboard.type('*');
    await page.keyboard.type('*');
    expect(await getText()).toBe('**word** here');
    await page.keyboard.type('`');
    expect(await getText()).toBe('**`word`** here');
  });

  test('search within the pane finds text and speaks through the message table', async () => {
    await mount('alpha\nbeta\ngamma beta\n', [1, 1], {});
    await page.evaluate(() => (window as any).fx.renderSource({ t: (key: string) => `«${key}»` }));
    await page.keyboard.press('Control+f');
    const field = page.locator('#source-pane .cm-search input[name=search]');
    await field.waitFor();
    expect(await field.getAttribute('placeholder')).toBe('«source.find»');
    await page.keyboard.type('beta');
    const selected = () =>
      page.evaluate(() => {
        const view = (window as any).fx.source.current.view;
        const { from, to } = view.state.selection.main;
        return [view.state.doc.lineAt(from).number, view.state.sliceDoc(from, to)];
      });
    await page.keyboard.press('Enter');
    expect(await selected()).toEqual([2, 'beta']);
    await page.keyboard.press('Enter');
    expect(await selected()).toEqual([3, 'beta']);
    expect(await page.getAttribute('#source-pane .cm-content', 'aria-label')).toBe('«source.aria»');
  });

  test('find hits mark their lines and a reveal range selects in the body offsets', async () => {
    const text = 'alpha\r\nbeta\r\ngamma beta\r\n&#x20;beta\r\n';
    const hits = [...text.matchAll(/beta/g)].map((m) => ({ start: m.index!, end: m.index! + 4 }));
    await mount(text, [1, 1], { findHits: hits, findActive: 1 });
    const marks = () =>
      page.evaluate(() =>
        Array.from(document.querySelectorAll('#source-pane .cm-line')).map((l) =>
          [...l.classList].filter((c) => c.startsWith('source-') || c === 'is-active').join(' '),
        ),
      );
    expect(await marks()).toEqual(['', 'source-find', 'source-find is-active', 'source-find', '']);
    await page.evaluate(
      (range) => (window as any).fx.renderSource({ revealRange: range, findActive: 2 }),
      hits[2],
    );
    const selected = await page.evaluate(() => {
      const view = (window as any).fx.source.current.view;
      const { from, to } = view.state.selection.main;
      return view.state.sliceDoc(from, to);
    });
    expect(selected).toBe('beta');
    expect(await page.evaluate(() => (window as any).fx.source.current.selectionRange())).toEqual(
      hits[2],
    );
    expect((await marks())[3]).toBe('source-find is-active');
  });

  test('without a translate function the texts follow the interface language', async () => {
    await loadModule(page, '/src/settings/translate.ts', 'translateModule');
    await mount('x');
    const label = () => page.getAttribute('#source-pane .cm-content', 'aria-label');
    const setLocale = (locale: string) =>
      page.evaluate((l) => (window as any).translateModule.setCurrentLocale(l), locale);
    await setLocale('en');
    expect(await label()).toBe('Source mode');
    await setLocale('zh-CN');
    expect(await label()).toBe('源码模式');
    await setLocale('en');
  });

  test('line numbers and soft wrap switch in place; read-only refuses typing', async () => {
    await mount('a\nb', [1, 1], { lineNumbers: true });
    expect(await page.locator('#source-pane .cm-lineNumbers').count()).toBe(1);
    const view = await page.evaluateHandle(() => (window as any).fx.source.current.view);
    await page.evaluate(() => (window as any).fx.renderSource({ lineNumbers: false, wrap: false }));
    expect(await page.locator('#source-pane .cm-lineNumbers').count()).toBe(0);
    expect(await page.locator('#source-pane .cm-lineWrapping').count()).toBe(0);
    await page.evaluate(() => (window as any).fx.renderSource({ wrap: true, readOnly: true }));
    expect(await page.locator('#source-pane .cm-lineWrapping').count()).toBe(1);
    // The same view throughout.
    expect(await page.evaluate((v) => v === (window as any).fx.source.current.view, view)).toBe(
      true,
    );
    await page.evaluate(() => (window as any).fx.source.current.focus());
    await page.keyboard.type('z');
    expect(await getText()).toBe('a\nb');
  });

  test('setText replaces the body without a change report or an undo step into the old text', async () => {
    await mount('one', [1, 99]);
    await page.keyboard.type('X');
    const before = await page.evaluate(() => (window as any).fx.log.changes.length);
    await page.evaluate(() => (window as any).fx.source.current.setText('two\r\n'));
    expect(await page.evaluate(() => (window as any).fx.log.changes.length)).toBe(before);
    expect(await page.evaluate(() => (window as any).fx.source.current.undo())).toBe(false);
    expect(await getText()).toBe('two\r\n');
    // A text prop equal to what was reported does not reload; a new one does.
    await page.evaluate(() => (window as any).fx.renderSource({ text: 'three' }));
    expect(await getText()).toBe('three');
  });

  test('undo and redo through the handle', async () => {
    await mount('a', [1, 99]);
    await page.keyboard.type('b');
    expect(await page.evaluate(() => (window as any).fx.source.current.undo())).toBe(true);
    expect(await getText()).toBe('a');
    expect(await page.evaluate(() => (window as any).fx.source.current.redo())).toBe(true);
    expect(await getText()).toBe('ab');
  });

  test('caret reports count code points, and setCaret clamps to the line end', async () => {
    await mount('😀中a\r\nxy\r\n', [1, 3]);
    expect(await page.evaluate(() => (window as any).fx.source.current.caret())).toEqual({
      line: 1,
      column: 3,
    });
    await page.evaluate(() => (window as any).fx.source.current.setCaret(2, 40));
    const last = await page.evaluate(() => (window as any).fx.log.carets.at(-1));
    expect(last).toEqual({ line: 2, column: 3 });
    const range = await page.evaluate(() => (window as any).fx.source.current.selectionRange());
    // Shown offset 7; the one CRLF before it adds one character in the body.
    expect(range).toEqual({ start: 8, end: 8 });
  });
});

describe('a body too large for the grammar', () => {
  test('is coloured in view, continues lists by line, and reports its exact text after a pause', async () => {
    const filler = 'Some words in a paragraph of filler text, **strong** here.\n\n';
    await page.evaluate((filler) => {
      const fx = (window as any).fx;
      fx.unmount();
      const middle = '- first item\n';
      const half = filler.repeat(Math.ceil(2_200_000 / filler.length));
      (window as any).largeBody = half + middle + half;
      fx.renderSource({ text: (window as any).largeBody });
      const ed = fx.source.current;
      const line = ed.view.state.doc.lineAt(half.length).number;
      ed.setCaret(line, 99, { focus: true });
    }, filler);
    const strongInView = await page.evaluate(
      () =>
        Array.from(document.querySelectorAll('#source-pane .cm-line span')).filter(
          (el) => el.textContent === '**strong**',
        ).length,
    );
    expect(strongInView).toBeGreaterThan(0);
    await page.keyboard.press('Enter');
    await page.keyboard.type('second');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    // The change report waits for a pause in typing (or for the editor to lose the focus).
    await page.evaluate(() => (window as any).fx.source.current.view.contentDOM.blur());
    await page.waitForFunction(() => {
      const w = window as any;
      const expected = w.largeBody.replace('- first item\n', '- first item\n- second\n\n');
      return w.fx.log.changes[w.fx.log.changes.length - 1] === expected;
    });
    const result = await page.evaluate(() => {
      const w = window as any;
      const expected = w.largeBody.replace('- first item\n', '- first item\n- second\n\n');
      return {
        text: w.fx.source.current.getText() === expected,
        // Far fewer reports than keys: each one builds the whole text.
        fewReports: w.fx.log.changes.length < 4,
      };
    });
    expect(result).toEqual({ text: true, fewReports: true });
  });
});

describe('input methods in the source editor', () => {
  test('compositions commit whole, in lists, brackets and after typing', async () => {
    await mount('- a', [1, 99]);
    await page.keyboard.press('Enter');
    await cdp.send('Input.imeSetComposition', { text: 'z', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.imeSetComposition', {
      text: 'zhong',
      selectionStart: 5,
      selectionEnd: 5,
    });
    await cdp.send('Input.imeSetComposition', {
      text: 'zhongwen',
      selectionStart: 8,
      selectionEnd: 8,
    });
    await cdp.send('Input.insertText', { text: '中文' });
    await page.keyboard.type('x(');
    await cdp.send('Input.imeSetComposition', { text: 'zi', selectionStart: 2, selectionEnd: 2 });
    await cdp.send('Input.insertText', { text: '字' });
    await page.keyboard.type(')');
    await cdp.send('Input.imeSetComposition', { text: 'ju', selectionStart: 2, selectionEnd: 2 });
    await cdp.send('Input.insertText', { text: '句。' });
    await page.waitForFunction(() => !(window as any).fx.source.current.view.composing);
    expect(await getText()).toBe('- a\n- 中文x(字)句。');
    expect(await lastChange()).toBe('- a\n- 中文x(字)句。');
  });

  test('a composition over a selection replaces it, and undo takes the whole word back', async () => {
    await mount('hello world', [1, 1]);
    await page.evaluate(() =>
      (window as any).fx.source.current.view.dispatch({ selection: { anchor: 6, head: 11 } }),
    );
    await cdp.send('Input.imeSetComposition', { text: 'shi', selectionStart: 3, selectionEnd: 3 });
    await cdp.send('Input.imeSetComposition', {
      text: 'shijie',
      selectionStart: 6,
      selectionEnd: 6,
    });
    await cdp.send('Input.insertText', { text: '世界' });
    await page.waitForFunction(() => !(window as any).fx.source.current.view.composing);
    expect(await getText()).toBe('hello 世界');
    await page.evaluate(() => (window as any).fx.source.current.undo());
    expect(await getText()).toBe('hello world');
  });
});
