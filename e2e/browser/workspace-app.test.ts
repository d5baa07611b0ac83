import { expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { chromiumWith, openApp, startDevServer } from './harness';

// The sidebar inside the whole application, against the browser fallback's
// sample documents: the workspace follows the opened document, the tree's
// file menu, and a content hit found through the global-search shortcut.

const app = chromiumWith(startDevServer);

async function appWith(path: string): Promise<Page> {
  const page = await openApp(app.browser, app.server.url + '/');
  await page.evaluate((target) => (window as any).__zarvelShell.open(target), path);
  await page.waitForSelector('.md-editor');
  return page;
}

const shellState = (page: Page) => page.evaluate(() => (window as any).__zarvelShell.getState());

test('the opened document’s folder becomes the tree, whose rows have the file menu', async () => {
  const page = await appWith('notes/大纲与文件树.md');
  expect((await shellState(page)).workspaceRoot).toBe('notes');
  await page.locator('.md-sidebar-tab[data-panel="files"]').click();
  await expect
    .poll(() => page.locator('.md-tree-row.md-current').textContent())
    .toBe('大纲与文件树.md');
  await page.locator('.md-tree-row.md-current').click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Show in folder' }).click();
  await expect
    .poll(() => page.getByTestId('status-message').textContent())
    .toBe('Not available on this system');
});

test('the global-search shortcut focuses the search; a hit opens its document at its line', async () => {
  const page = await appWith('notes/大纲与文件树.md');
  await page.locator('.md-editor').click();
  await page.keyboard.press('Control+Shift+F');
  await expect
    .poll(() => page.evaluate(() => document.activeElement?.closest('.md-sidebar-query') !== null))
    .toBe(true);
  // A hit on a later line of another document, so landing on it is not the default caret.
  await page.keyboard.type('返回');
  const hit = page.locator('.md-search-hit').first();
  await hit.waitFor();
  expect(await hit.getAttribute('title')).toBe('notes/子目录/深层笔记.md:6:3');
  await hit.click();
  await expect
    .poll(async () => {
      const state = await shellState(page);
      return [state.document?.path, state.caret?.line, state.caret?.column];
    })
    .toEqual(['notes/子目录/深层笔记.md', 6, 3]);
  expect(page.pageErrors).toEqual([]);
});
