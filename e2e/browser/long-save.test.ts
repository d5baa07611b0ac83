import { expect, test } from 'vitest';
import { chromiumWith, inShell, openApp, startDevServer } from './harness';
import { generateBody } from '../../bench/markdown/generate';

// A long CRLF document saved twice: each save changes only the edited paragraph, and its far parts
// are still copied as read by the second save.

const app = chromiumWith(startDevServer);

test('a long document saved twice changes only the edited paragraph', async () => {
  const original = generateBody(3_000_000, { footnoteDefinitions: false }).replace(/\n/g, '\r\n');
  const page = await openApp(app.browser, app.server.url + '/');
  await page.waitForSelector('.md-landing');
  await inShell(
    page,
    'store.write(args[0], args[1]); await shell.open(args[0]);',
    'long.md',
    original,
  );
  const paragraph = page.locator('.md-rich-pane .ProseMirror > p').first();
  await paragraph.waitFor({ timeout: 60000 });
  const save = async () => {
    await expect.poll(() => inShell(page, 'return shell.getState().document.dirty')).toBe(true);
    await page.keyboard.press('Control+s');
    await expect
      .poll(() => inShell(page, 'return shell.getState().document.dirty'), { timeout: 60000 })
      .toBe(false);
  };
  await paragraph.click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Home');
  await page.keyboard.type('FIRST ');
  await save();
  await page.keyboard.type('SECOND ');
  await save();
  const saved = await inShell<string>(page, 'return store.content(args[0]);', 'long.md');
  // Everything but the edited paragraph is as read, line breaks included.
  const at = saved.indexOf('FIRST SECOND ');
  expect(at).toBeGreaterThan(0);
  expect(saved.slice(0, at)).toBe(original.slice(0, at));
  expect(saved.slice(at + 'FIRST SECOND '.length)).toBe(original.slice(at));
  expect(page.pageErrors).toEqual([]);
  await page.close();
}, 240000);
