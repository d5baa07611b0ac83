import { beforeAll, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { chromiumWith, startDevServer } from './harness';
import { openSourceFixture } from './source-fixture';

let page: Page;

// Front matter of three lines, then a body already in its normalised form so
// that body lines and index lines agree one to one.
const code = Array.from({ length: 60 }, (_, i) => `line ${i + 1} of the code`);
const paragraphs = Array.from(
  { length: 40 },
  (_, i) => `Paragraph ${i + 1} says something long enough to wrap in a narrow pane, more or less.`,
);
const FILE = [
  '---',
  'title: Split',
  '---',
  '# Heading',
  '',
  'A first paragraph.',
  '',
  '- one',
  '- two',
  '- three',
  '',
  '```js',
  ...code,
  '```',
  '',
  '| a | b |',
  '| - | - |',
  '| 1 | 2 |',
  '| 3 | 4 |',
  '',
  '> quoted',
  '> more',
  '',
  paragraphs.join('\n\n'),
  '',
].join('\n');
const FM = 3;
const body = FILE.split('\n').slice(FM).join('\n');
const bodyLine = (text: string) => body.split('\n').indexOf(text) + 1;

const app = chromiumWith(startDevServer);
beforeAll(async () => {
  page = await openSourceFixture(app.browser, app.server);
  await page.evaluate((file) => (window as any).fx.renderSplit(file), FILE);
  await page.waitForFunction(() => (window as any).fx.rich.current?.getDocument() != null);
});

/** Waits for `n` animation frames in the page. */
const frames = (n = 2) =>
  page.evaluate(
    (n) =>
      new Promise<void>((resolve) => {
        const step = (left: number) =>
          left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1));
        step(n);
      }),
    n,
  );

test('the index of the fixture counts the body lines after the front matter', async () => {
  const starts = await page.evaluate(() =>
    (window as any).fx.sync.entries().map((e: { startLine: number }) => e.startLine),
  );
  expect(starts.slice(0, 6)).toEqual([1, 3, 5, 9, 72, 77].map((l) => l + FM));
  expect(bodyLine('# Heading')).toBe(1);
  expect(bodyLine('| 3 | 4 |')).toBe(75);
});

describe('carets carried between the panes', () => {
  test.each([
    ['heading', '# Heading', 5],
    ['paragraph', 'A first paragraph.', 3],
    ['second list item', '- two', 4],
    ['code line in the middle', 'line 30 of the code', 6],
    ['last table row', '| 3 | 4 |', 3],
    ['second quote line', '> more', 4],
    [
      'a paragraph far down',
      'Paragraph 33 says something long enough to wrap in a narrow pane, more or less.',
      12,
    ],
  ])('%s: source line → rich block → source line', async (_name, lineText, column) => {
    const line = bodyLine(lineText);
    const result = await page.evaluate(
      ({ line, column, FM }) => {
        const fx = (window as any).fx;
        const md = (window as any).markdownModule;
        fx.source.current.setCaret(line, column, { focus: true });
        const expected = md.sourcePositionToBlock(fx.sync.entries(), { line: line + FM, column });
        const revealed = fx.sync.sourceToRich({ focus: true });
        const anchor = fx.rich.current.getCaretAnchor();
        // Back: move the source caret away, then carry the rich caret over.
        fx.source.current.setCaret(1, 1);
        const carried = fx.sync.richToSource();
        return { expected, revealed, anchor, back: fx.source.current.caret(), carried };
      },
      { line, column, FM },
    );
    expect(result.revealed).toBe(true);
    expect(result.anchor.blockIndex).toBe(result.expected.blockIndex);
    expect(result.anchor.lineInBlock).toBe(result.expected.lineInBlock);
    expect(result.anchor.colInBlock).toBe(result.expected.columnInBlock);
    expect(result.carried).toBe(true);
    expect(result.back).toEqual({ line, column });
  });

  test('a rich caret scrolled out of view carries the first visible block instead', async () => {
    const result = await page.evaluate(() => {
      const fx = (window as any).fx;
      fx.rich.current.revealBlockLine(0, 0, 2, 'Heading', { focus: true });
      const scroller = document.getElementById('rich-scroller')!;
      const target = fx.rich.current.blockElement(20) as HTMLElement;
      scroller.scrollTop +=
        target.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
      return new Promise((resolve) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const visible = fx.rich.current.visibleBlocks();
            fx.sync.richToSource();
            resolve({
              first: visible.first,
              start: fx.sync.entries()[visible.first].startLine,
              caret: fx.source.current.caret(),
            });
          }),
        ),
      );
    });
    const { first, start, caret } = result as { first: number; start: number; caret: unknown };
    expect(first).toBeGreaterThanOrEqual(19);
    expect(caret).toEqual({ line: start - FM, column: 1 });
  });
});

describe('mirrored selections', () => {
  test('source lines over three blocks highlight those three rich blocks', async () => {
    const marked = await page.evaluate(
      ({ from, to }) => {
        const fx = (window as any).fx;
        const view = fx.source.current.view;
        view.dispatch({
          selection: {
            anchor: view.state.doc.line(from).from + 2,
            head: view.state.doc.line(to).to,
          },
        });
        fx.sync.mirrorSourceSelection();
        const blocks = Array.from(document.querySelectorAll('#rich .md-editor > *'));
        return Array.from(document.querySelectorAll('#rich .md-mirror-selected')).map((el) =>
          blocks.indexOf(el),
        );
      },
      { from: bodyLine('A first paragraph.'), to: bodyLine('line 2 of the code') },
    );
    expect(marked).toEqual([1, 2, 3]);
  });

  test('a rich selection marks the source lines of its blocks', async () => {
    const lines = await page.evaluate(() => {
      const fx = (window as any).fx;
      fx.rich.current.revealBlockLine(2, 1, 0, 'two', { focus: true });
      fx.sync.mirrorRichSelection();
      fx.source.current.scrollToLine(1);
      return new Promise<string[]>((resolve) =>
        requestAnimationFrame(() =>
          resolve(
            Array.from(document.querySelectorAll('#source-pane .cm-line.source-highlight')).map(
              (l) => l.textContent ?? '',
            ),
          ),
        ),
      );
    });
    expect(lines).toEqual(['- one', '- two', '- three']);
    // Asked again with every key typed, the same lines leave the source editor as it was.
    const kept = await page.evaluate(() => {
      const fx = (window as any).fx;
      const before = fx.source.current.view.state;
      fx.sync.mirrorRichSelection();
      return fx.source.current.view.state === before;
    });
    expect(kept).toBe(true);
    await page.evaluate(() => (window as any).fx.sync.clearMirrors());
    expect(await page.locator('.source-highlight, .md-mirror-selected').count()).toBe(0);
  });
});

describe('synchronised scrolling', () => {
  /** Where block `index` sits relative to the rich pane's top, as a share of its height. */
  const richShare = (index: number) =>
    page.evaluate((index) => {
      const scroller = document.getElementById('rich-scroller')!;
      const el = (window as any).fx.rich.current.blockElement(index) as HTMLElement;
      const box = el.getBoundingClientRect();
      return (scroller.getBoundingClientRect().top - box.top) / box.height;
    }, index);

  test('scrolling the source into the middle of the code block brings the middle of its element to the rich top', async () => {
    await page.evaluate(() => (document.getElementById('rich-scroller')!.scrollTop = 0));
    await frames(3);
    const line = bodyLine('line 30 of the code');
    await page.evaluate((line) => (window as any).fx.source.current.scrollToLine(line), line);
    await page.waitForFunction(() => document.getElementById('rich-scroller')!.scrollTop > 0);
    await frames(3);
    // The code block is block 3; line 30 of 60 is just under half way into its 62 lines.
    expect(await richShare(3)).toBeCloseTo((line - bodyLine('```js')) / 62, 1);
    // The rich scroll is not echoed back into the source pane.
    const sourceTop = await page.evaluate(
      () => (window as any).fx.source.current.scrollElement().scrollTop,
    );
    await frames(4);
    expect(
      await page.evaluate(() => (window as any).fx.source.current.scrollElement().scrollTop),
    ).toBe(sourceTop);
    expect(Math.floor(await page.evaluate(() => (window as any).fx.source.current.topLine()))).toBe(
      line,
    );
  });

  test('scrolling the rich pane to a block brings its lines to the source top', async () => {
    const block = 30;
    await page.evaluate((block) => {
      const scroller = document.getElementById('rich-scroller')!;
      const el = (window as any).fx.rich.current.blockElement(block) as HTMLElement;
      scroller.scrollTop += el.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
    }, block);
    const start = await page.evaluate(
      (block) => (window as any).fx.sync.entries()[block].startLine,
      block,
    );
    await page.waitForFunction(
      (line) => Math.abs((window as any).fx.source.current.topLine() - line) < 0.5,
      start - FM,
      { timeout: 5000 },
    );
    const richTop = await page.evaluate(() => document.getElementById('rich-scroller')!.scrollTop);
    await frames(4);
    expect(await page.evaluate(() => document.getElementById('rich-scroller')!.scrollTop)).toBe(
      richTop,
    );
  });
});
