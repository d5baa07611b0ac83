// Screenshots of the built UI in Chromium (browser adapter): one per state and language.
// Usage: node scripts/screenshots/browser.mjs OUT_DIR   (after `make ui`); part of `make screenshots`.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { preview } from 'vite';

const uiRoot = fileURLToPath(new URL('../../ui/', import.meta.url));
const out = process.argv[2] ?? 'build/screenshots';
mkdirSync(out, { recursive: true });

const server = await preview({
  root: uiRoot,
  configFile: `${uiRoot}vite.config.ts`,
  logLevel: 'error',
  preview: { host: '127.0.0.1', port: 0 },
});
const address = server.httpServer.address();
const url = `http://127.0.0.1:${address.port}/`;
const browser = await chromium.launch({
  executablePath: '/usr/lib/chromium/chromium',
  headless: true,
  args: ['--disable-gpu', '--no-first-run'],
});

async function shoot(locale, name, steps) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 }, locale });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('.md-app');
  await steps(page);
  await page.screenshot({ path: join(out, `browser-${name}-${locale}.png`) });
  await context.close();
}

const openDemo = async (page) => {
  await page.evaluate(() => window.__zarvelShell.open('demo.md'));
  await page.waitForSelector('.md-editor');
};

try {
  for (const locale of ['en', 'zh-CN']) {
    await shoot(locale, 'landing', async () => {});
    await shoot(locale, 'edit', openDemo);
    for (const mode of ['mixed', 'source', 'browse'])
      await shoot(locale, mode, async (page) => {
        await openDemo(page);
        await page.evaluate((m) => window.__zarvelShell.setMode(m), mode);
      });
    await shoot(locale, 'unsaved', async (page) => {
      await openDemo(page);
      await page.click('.md-editor p');
      await page.keyboard.type(' more');
      await page.evaluate(() => void window.__zarvelShell.closeTab(window.__zarvelShell.getState().activeId));
      await page.waitForSelector('.md-dialog');
    });
    // The sidebar: the folder tree, the name finder, the outline and the content search.
    const openNote = async (page) => {
      await page.evaluate(() => window.__zarvelShell.open('notes/大纲与文件树.md'));
      await page.waitForSelector('.md-editor');
    };
    const openRoot = async (page) => {
      await openNote(page); // its folder becomes the workspace
      await page.click('.md-sidebar-tab[data-panel="files"]');
      await page.click('.md-tree-row[data-path="notes/子目录"]');
      await page.waitForSelector('.md-tree-row[data-path="notes/子目录/深层笔记.md"]');
    };
    await shoot(locale, 'sidebar-tree', openRoot);
    await shoot(locale, 'sidebar-finder', async (page) => {
      await openRoot(page);
      await page.fill('.md-sidebar-query input', '笔记');
      await page.waitForSelector('.md-name-result');
    });
    await shoot(locale, 'sidebar-outline', async (page) => {
      await openNote(page);
      await page.click('.md-sidebar-tab[data-panel="outline"]');
      await page.waitForSelector('.md-outline-item');
    });
    await shoot(locale, 'sidebar-search', async (page) => {
      await openNote(page);
      await page.evaluate(() => window.__zarvelShell.globalSearch());
      await page.keyboard.type('笔记');
      await page.waitForSelector('.md-search-hit');
    });
    await shoot(locale, 'conflict', async (page) => {
      await openDemo(page);
      await page.click('.md-editor p');
      await page.keyboard.type(' more');
      await page.evaluate(() => {
        const store = window.__zarvelHostAdapter.store;
        store.write('demo.md', store.content('demo.md') + '\nchanged outside\n');
      });
      await page.keyboard.press('Control+s');
      await page.waitForSelector('.md-conflict');
    });
  }
} finally {
  await browser.close();
  await new Promise((resolve) => server.httpServer.close(resolve));
}
