import { describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { chromiumWith, inShell, loadModule, openApp, startDevServer } from './harness';
import { generateBody } from '../../bench/markdown/generate';
import { PATHOLOGICAL_FAMILIES } from '../../ui/src/markdown/pathological';

// Long documents through the whole application: their far parts are parsed by parse workers, not on
// the page's thread; the part the user jumps to is parsed first; a part on which the parser's cost
// explodes stays source text while the rest is parsed; and what the editor ends with is the whole
// text's document, saved byte for byte.

const app = chromiumWith(startDevServer);

const hostile = PATHOLOGICAL_FAMILIES.find((f) => f.name === 'nested lists with blank lines')!;

async function open(page: Page, path: string, text: string): Promise<void> {
  await page.waitForSelector('.md-landing');
  await inShell(page, 'store.write(args[0], args[1]);', path, text);
  await inShell(page, 'await shell.open(args[0])', path);
  await page.waitForSelector('.md-rich-pane .ProseMirror > *', { timeout: 60000 });
}

/** The rich editor's document: placeholders still to be parsed (top-level and inside runs), and the
 *  first lines of the parts held as plain source text for good. */
const parts = async (page: Page) => {
  await loadModule(page, '/src/markdown/index.ts', '__md');
  return inShell<{ pending: number; source: string[] }>(
    page,
    `const md = window.__md;
     const doc = shell.rich.getDocument();
     const source = [];
     const look = (node) => {
       if (node.type.name === 'sourceSection' && !md.isPendingSection(node) && !md.isRun(node))
         source.push(node.textContent.split('\\n')[0]);
     };
     doc.forEach((node) => (md.runParts(node) ?? [node]).forEach(look));
     return { pending: md.pendingPlaceholders(doc), source };`,
  );
};

const measures = (page: Page) =>
  page.evaluate(() => ({
    worker: performance.getEntriesByName('sections:parse-in-worker').length,
    page: performance.getEntriesByName('sections:parse-on-page').length,
  }));

/** Scrolls the rich pane's scroller to `fraction` of its height. */
const scrollTo = (page: Page, fraction: number) =>
  page.evaluate((f) => {
    let el: HTMLElement | null = document.querySelector('.md-rich-pane .ProseMirror');
    while (
      el &&
      !(
        el.scrollHeight > el.clientHeight + 10 && /auto|scroll/.test(getComputedStyle(el).overflowY)
      )
    )
      el = el.parentElement;
    el!.scrollTop = (el!.scrollHeight - el!.clientHeight) * f;
  }, fraction);

/** Parts parsed on the page at most after a jump: those the window shows at once, a few screens. */
const SHOWN_ON_PAGE = 10;

describe('a long document parsed in the background', () => {
  test('by workers, the end first when the user jumps there; a hostile part stays source text; an edit saves exactly', async () => {
    const tail = '# The last part\n\nThe closing words of the document, parsed when jumped to.\n';
    const original = `${generateBody(3_000_000, { footnoteDefinitions: false })}\n\n# A hostile part\n\n${hostile.make(hostile.large)}\n\n${generateBody(600_000, { footnoteDefinitions: false })}\n\n${tail}`;
    const page = await openApp(app.browser, app.server.url + '/');
    const t0 = Date.now();
    await open(page, 'long.md', original);
    expect((await parts(page)).pending).toBeGreaterThan(100);

    // Straight to the end: its parsed blocks are shown long before the rest is parsed.
    await scrollTo(page, 1);
    const lastShown = () =>
      page.evaluate(() => {
        const pane = document.querySelector('.md-rich-pane .ProseMirror')!;
        const last = pane.lastElementChild as HTMLElement | null;
        const r = last?.getBoundingClientRect();
        return Boolean(
          last &&
          last.tagName === 'P' &&
          last.textContent!.startsWith('The closing words') &&
          r!.top < window.innerHeight &&
          r!.bottom > 0,
        );
      });
    await expect
      .poll(lastShown, { timeout: 30000 })
      .toBe(true)
      .catch(async (error) => {
        const facts = await page.evaluate(() => {
          const pane = document.querySelector('.md-rich-pane .ProseMirror')!;
          const last = pane.lastElementChild as HTMLElement | null;
          const r = last?.getBoundingClientRect();
          return {
            tag: last?.tagName,
            cls: last?.className,
            text: last?.textContent?.slice(0, 80),
            top: r?.top,
            bottom: r?.bottom,
            h: window.innerHeight,
          };
        });
        throw new Error(`${String(error)}: ${JSON.stringify(facts)}`);
      });
    const endShown = Date.now() - t0;
    const leftWhenShown = (await parts(page)).pending;
    console.log(`end parsed and shown: ${endShown} ms, ${leftWhenShown} parts still source`);
    expect(leftWhenShown).toBeGreaterThan(0);

    // Everything but the hostile part is parsed, by workers; the hostile part stays source text.
    await expect.poll(async () => (await parts(page)).pending, { timeout: 120000 }).toBe(0);
    expect((await parts(page)).source).toEqual(['# A hostile part']);
    console.log(`all parsed: ${Date.now() - t0} ms`);
    // The page itself parses only what the window shows before a worker's tree for it is there.
    const parsed = await measures(page);
    expect(parsed.page).toBeLessThan(SHOWN_ON_PAGE);
    expect(parsed.worker).toBeGreaterThan(100);
    expect(page.workers().length).toBeGreaterThanOrEqual(2);

    // An edit in the last paragraph: the saved text is the text as read with the edit, nothing else.
    const MARK = 'EDITED-AT-THE-END';
    await page.evaluate(() => {
      const pane = document.querySelector<HTMLElement>('.md-rich-pane .ProseMirror')!;
      const last = pane.lastElementChild!;
      last.scrollIntoView({ block: 'center' });
      pane.focus();
      window.getSelection()!.collapse(last.firstChild!, 3);
    });
    await page.keyboard.type(MARK);
    await expect.poll(() => inShell(page, 'return shell.getState().document.dirty')).toBe(true);
    await page.keyboard.press('Control+s');
    await expect
      .poll(() => inShell(page, 'return shell.getState().document.dirty'), { timeout: 60000 })
      .toBe(false);
    const saved = await inShell<string>(page, 'return store.content(args[0])', 'long.md');
    const at = original.length - tail.length + tail.indexOf('The closing words') + 3;
    expect(saved).toBe(original.slice(0, at) + MARK + original.slice(at));
    expect(page.pageErrors).toEqual([]);
    await page.close();
  }, 240000);

  test('ends with the document and baseline of the whole text', async () => {
    const body = `${generateBody(1_200_000, { footnoteDefinitions: false })}\n\n| a | b |\n| - | - |\n| &amp; &copy; | &notin; &bogus; |\n`;
    const page = await openApp(app.browser, app.server.url + '/');
    await open(page, 'whole.md', body);
    await scrollTo(page, 0.5);
    await expect.poll(async () => (await parts(page)).pending, { timeout: 120000 }).toBe(0);
    expect((await parts(page)).source).toEqual([]);
    expect((await measures(page)).page).toBeLessThan(SHOWN_ON_PAGE);
    // The page's own parse of the whole text, with the same modules as the application; the far
    // parts the editor keeps folded in runs are unfolded for the comparison.
    const same = await inShell<{ doc: boolean; spans: boolean; blocks: boolean; saved: boolean }>(
      page,
      `const md = window.__md;
       const body = args[0];
       const whole = md.baselineFromTree(md.parseMarkdownTree(body), body);
       const doc = md.unfoldEverything(shell.rich.getDocument());
       const baseline = shell.getState().document.baseline;
       return {
         doc: doc.eq(whole.doc),
         spans: JSON.stringify(baseline.spans) === JSON.stringify(whole.baseline.spans),
         blocks: baseline.blocks.length === whole.baseline.blocks.length &&
           baseline.blocks.every((b, k) => b.eq(whole.baseline.blocks[k])),
         saved: md.serializeIncremental(doc, baseline, md.detectMarkdownStyle(body)) === body,
       };`,
      body,
    );
    expect(same).toEqual({ doc: true, spans: true, blocks: true, saved: true });
    expect(page.pageErrors).toEqual([]);
    await page.close();
  }, 240000);
});
