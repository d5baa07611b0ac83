import { describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { chromiumWith, inShell, openApp, startDevServer } from './harness';
import { generateBody } from '../../bench/markdown/generate';

// A 20 MB document (just under the default open limit of 20 MiB) through the whole application: it opens with its far parts still source, the middle
// is reached and edited in the rich editor, and the save changes nothing but the edited paragraph. The
// same for a document with footnotes defined in every section: the parts in the middle are parsed with
// the footnotes' numbers counted over all the text before them.

const app = chromiumWith(startDevServer);

const PATH = 'large.md';
const MARK = 'EDITED-IN-THE-MIDDLE';

describe('a long document', () => {
  test.each([
    ['20 MB', 20_000_000, false],
    ['5 MB with footnotes defined in every section', 5_000_000, true],
  ])(
    'of %s opens, is edited in the middle and saved with only that paragraph changed',
    async (_, size, footnoteDefinitions) => {
      const original = generateBody(size, { footnoteDefinitions });
      const page = await openApp(app.browser, app.server.url + '/');
      await page.waitForSelector('.md-landing');
      await inShell(
        page,
        'window.__original = args[1]; store.write(args[0], args[1]);',
        PATH,
        original,
      );
      const t0 = Date.now();
      const step = (name: string) => console.log(`${name}: ${Date.now() - t0} ms`);
      await inShell(page, 'await shell.open(args[0])', PATH);
      step('open');
      await expect
        .poll(() => inShell(page, 'return shell.getState().document?.path'), { timeout: 60000 })
        .toBe(PATH);
      await page.waitForSelector('.md-rich-pane .ProseMirror > p', { timeout: 60000 });
      step('painted');

      // Scroll the rich pane to the middle of the document and wait for parsed paragraphs there.
      const scroller = await page.evaluateHandle(() => {
        let el: HTMLElement | null = document.querySelector('.md-rich-pane .ProseMirror');
        while (
          el &&
          !(
            el.scrollHeight > el.clientHeight + 10 &&
            /auto|scroll/.test(getComputedStyle(el).overflowY)
          )
        )
          el = el.parentElement;
        return el;
      });
      await scroller.evaluate(
        (el) => el && (el.scrollTop = (el.scrollHeight - el.clientHeight) / 2),
      );
      // A parsed paragraph near the viewport is brought to its middle and gets the caret, found and
      // placed in one step: parts above it may still be parsed (what the user sees stays in place).
      // The editor is told at once (as a click would), and typing waits until it reports the caret.
      const caretInMiddle = () =>
        page.evaluate(() => {
          const pane = document.querySelector<HTMLElement>('.md-rich-pane .ProseMirror')!;
          const state = (window as any).__zarvelShell.getState();
          if (
            document.activeElement === pane &&
            state.caret &&
            state.totalLines > 0 &&
            state.caret.line > state.totalLines / 4 &&
            state.caret.line < (state.totalLines * 3) / 4
          )
            return true;
          for (const p of pane.querySelectorAll(':scope > p')) {
            const text = document.createTreeWalker(p, NodeFilter.SHOW_TEXT).nextNode();
            if (!text || text.textContent!.length <= 10) continue;
            let r = p.getBoundingClientRect();
            if (r.bottom < -window.innerHeight || r.top > 2 * window.innerHeight) continue;
            if (r.top <= 80 || r.bottom >= window.innerHeight - 80) {
              p.scrollIntoView({ block: 'center' });
              r = p.getBoundingClientRect();
            }
            if (r.top > 80 && r.bottom < window.innerHeight - 80) {
              pane.focus();
              window.getSelection()!.collapse(text, 5);
              document.dispatchEvent(new Event('selectionchange'));
              return false;
            }
          }
          return false;
        });
      await expect.poll(caretInMiddle, { timeout: 60000 }).toBe(true);
      step('middle');
      await page.keyboard.type(` ${MARK} `);
      await expect
        .poll(() => inShell(page, 'return shell.getState().document.dirty'), { timeout: 30000 })
        .toBe(true);
      step('typed');
      await page.keyboard.press('Control+s');
      await expect
        .poll(() => inShell(page, 'return shell.getState().document.dirty'), { timeout: 60000 })
        .toBe(false);

      // Compare in the page: the changed range, widened to whole lines, must be one paragraph.
      const diff = await inShell<{
        same: boolean;
        from: number;
        oldPart: string;
        newPart: string;
      }>(
        page,
        `const a = window.__original, b = store.content(args[0]);
       let p = 0; while (p < a.length && p < b.length && a[p] === b[p]) p++;
       let s = 0; while (s < a.length - p && s < b.length - p && a[a.length - 1 - s] === b[b.length - 1 - s]) s++;
       const from = a.lastIndexOf('\\n', p - 1) + 1;
       let to = a.indexOf('\\n', a.length - s); if (to < 0) to = a.length;
       const bTo = b.length - (a.length - to);
       return { same: a === b, from, oldPart: a.slice(from, to), newPart: b.slice(from, bTo) };`,
        PATH,
      );
      expect(diff.same).toBe(false);
      expect(diff.newPart).toContain(MARK);
      expect(diff.oldPart).not.toMatch(/\n[ \t]*\n/);
      expect(diff.newPart).not.toMatch(/\n[ \t]*\n/);
      // The edit landed in the middle of the file, where the pane was scrolled to.
      expect(diff.from).toBeGreaterThan(original.length / 4);
      expect(diff.from).toBeLessThan((original.length * 3) / 4);
      await page.close();
    },
    240000,
  );
});
