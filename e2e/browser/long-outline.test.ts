import { expect, test } from 'vitest';
import { chromiumWith, inShell, openApp, startDevServer } from './harness';
import { generateBody } from '../../bench/markdown/generate';

// A long document keeps its far parts folded; its outline still lists every heading, and choosing a
// far one shows that heading.

const app = chromiumWith(startDevServer);

test('the outline of a long document lists far headings and reveals them', async () => {
  const text = generateBody(3_000_000, { footnoteDefinitions: false });
  const headings = [...text.matchAll(/^## (Section \d+):/gm)].map((m) => m[1]);
  const far = headings[headings.length - 20];
  const page = await openApp(app.browser, app.server.url + '/');
  await page.waitForSelector('.md-landing');
  await inShell(page, 'store.write(args[0], args[1]); await shell.open(args[0]);', 'long.md', text);
  await page.waitForSelector('.md-rich-pane .ProseMirror > p', { timeout: 60000 });
  await page.getByRole('tab', { name: 'Outline' }).click();
  // The outline draws the rows near its view: scrolled to its end, the far heading is among them.
  const row = page.locator('.md-outline-item', { hasText: `${far}:` });
  const panel = page.locator('.md-sidebar-panel');
  await expect
    .poll(
      async () => {
        await panel.evaluate((el) => (el.scrollTop = el.scrollHeight));
        return row.count();
      },
      { timeout: 120000 },
    )
    .toBe(1);
  expect(await page.locator('.md-outline-item').count()).toBeLessThan(200);
  await row.click();
  // The heading is in the rich pane's view.
  await expect
    .poll(
      () =>
        page.evaluate((name) => {
          for (const h of document.querySelectorAll('.md-rich-pane .ProseMirror > h2')) {
            if (!h.textContent!.startsWith(name)) continue;
            const r = h.getBoundingClientRect();
            return r.top >= 0 && r.bottom <= window.innerHeight;
          }
          return false;
        }, `${far}:`),
      { timeout: 30000 },
    )
    .toBe(true);
  expect(page.pageErrors).toEqual([]);
  await page.close();
}, 240000);

test('a long document read in its middle keeps few blocks on the page while the rest is parsed', async () => {
  const text = generateBody(3_000_000, { footnoteDefinitions: false });
  const headings = text.match(/^## Section \d+:/gm)!.length;
  const page = await openApp(app.browser, app.server.url + '/');
  await page.waitForSelector('.md-landing');
  await inShell(page, 'store.write(args[0], args[1]); await shell.open(args[0]);', 'long.md', text);
  await page.waitForSelector('.md-rich-pane .ProseMirror > p', { timeout: 60000 });
  // The most top-level elements the pane ever holds, from the scroll to the middle on.
  await page.evaluate(() => {
    const pane = document.querySelector<HTMLElement>('.md-rich-pane .ProseMirror')!;
    const w = window as unknown as { __mostBlocks: number };
    w.__mostBlocks = pane.children.length;
    new MutationObserver(() => {
      w.__mostBlocks = Math.max(w.__mostBlocks, pane.children.length);
    }).observe(pane, { childList: true });
    let el: HTMLElement | null = pane;
    while (
      el &&
      !(
        el.scrollHeight > el.clientHeight + 10 && /auto|scroll/.test(getComputedStyle(el).overflowY)
      )
    )
      el = el.parentElement;
    el!.scrollTop = (el!.scrollHeight - el!.clientHeight) / 2;
  });
  // Every heading in the outline, which is as long as its rows: every part has been parsed.
  await page.getByRole('tab', { name: 'Outline' }).click();
  await expect
    .poll(() => inShell<number>(page, 'return shell.getState().outline.length;'), {
      timeout: 120000,
    })
    .toBe(headings);
  expect(await page.locator('.md-outline').evaluate((el) => Math.round(el.scrollHeight / 22))).toBe(
    headings,
  );
  // Parsed far parts are folded away, not left on the page: the whole text holds about 15 000 blocks.
  expect(
    await page.evaluate(() => (window as unknown as { __mostBlocks: number }).__mostBlocks),
  ).toBeLessThan(3000);
  expect(page.pageErrors).toEqual([]);
  await page.close();
}, 240000);
