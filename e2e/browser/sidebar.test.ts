import { beforeEach, expect, test } from 'vitest';
import {
  chromiumWith,
  loadModule,
  openPage,
  repoRoot,
  startDevServer,
  type TestPage,
} from './harness';

let page: TestPage;

const FILES: Record<string, string> = {
  'notes/readme.md': '# Read me\n\nintro\n\n## Setup\n\nsteps\n\n### Detail\n\nmore\n\n## Usage\n',
  'notes/daily/2024.md': 'first line\nsecond line\nthe NEEDLE is on line three\n',
  'notes/daily/pic.png': 'not text',
  'notes/guide.md': 'a needle at the top\n',
  'other/outside.md': 'needle outside the folder\n',
};

async function freshPage(viewport = { width: 1200, height: 800 }): Promise<void> {
  await page?.context().close();
  page = await openPage(
    app.browser,
    `${app.server.url}/@fs${repoRoot}e2e/browser/pages/sidebar.html`,
  );
  await page.setViewportSize(viewport);
  for (let attempt = 0; ; attempt++) {
    try {
      await page.waitForFunction(() => (window as any).fixtureReady === true, null, {
        timeout: 20000,
      });
      await loadModule(page, `/@fs${repoRoot}e2e/browser/pages/sidebar-page.tsx`, 'fixture');
      break;
    } catch (error) {
      if (attempt === 3) throw error;
      await page.reload();
    }
  }
}

async function mount(locale: 'en' | 'zh-CN' = 'en'): Promise<void> {
  await page.evaluate(([files, locale]) => (window as any).fixture.mount(files, locale), [
    FILES,
    locale,
  ] as const);
}

async function openFolder(folder: string): Promise<void> {
  page.once('dialog', (dialog) => void dialog.accept(folder));
  await page.getByRole('button', { name: 'Open folder…' }).click();
  await page.locator('.md-tree-rows .md-tree-row').first().waitFor();
}

function treeRows() {
  return page.locator('.md-tree-rows .md-tree-row').allTextContents();
}

const app = chromiumWith(startDevServer);
beforeEach(async () => {
  await freshPage();
});

test('open a folder, expand the tree, show all, find a file by name and open it', async () => {
  await mount();
  await page.getByRole('tab', { name: 'Files' }).click();
  await expect
    .poll(() => page.locator('.md-sidebar-empty').textContent())
    .toContain('No folder is open.');
  await openFolder('notes');
  expect(await page.locator('.md-tree-root .md-tree-row').textContent()).toBe('▾notes');
  expect(await treeRows()).toEqual(['▸daily', 'guide.md', 'readme.md']);
  const listed = await page.evaluate(() => (window as any).fixture.calls.listDir);

  await page.locator('.md-tree-row', { hasText: 'daily' }).click();
  await expect.poll(treeRows).toEqual(['▾daily', '2024.md', 'guide.md', 'readme.md']);
  expect(await page.evaluate(() => (window as any).fixture.calls.listDir)).toBe(listed + 1);

  await page.getByLabel('Show all files').check();
  await expect.poll(treeRows).toEqual(['▾daily', '2024.md', 'pic.png', 'guide.md', 'readme.md']);
  expect(await page.locator('.md-tree-row', { hasText: 'pic.png' }).isDisabled()).toBe(true);
  expect(await page.evaluate(() => localStorage.getItem('zarvel.tree.showAll.v1'))).toBe('1');

  // Fuzzy name search over the scan; typing re-filters without scanning again.
  await page.getByPlaceholder('Find a file by name').fill('rd');
  await page.locator('.md-name-result').first().waitFor();
  expect(await page.locator('.md-name-result').allTextContents()).toEqual(['readme.md']);
  expect(await page.locator('.md-name-result mark').allTextContents()).toEqual(['r', 'd']);
  await page.getByPlaceholder('Find a file by name').fill('2024');
  await expect
    .poll(() => page.locator('.md-name-result').allTextContents())
    .toEqual(['2024.mddaily']);
  expect(await page.locator('.md-sidebar-status').first().textContent()).toBe('1 matching files');
  expect(await page.evaluate(() => (window as any).fixture.calls.searchDir)).toBe(1);
  await page.locator('.md-name-result').click();
  await expect
    .poll(() => page.locator('pre.doc').getAttribute('data-path'))
    .toBe('notes/daily/2024.md');

  // Escape empties the query first; the tree marks the open document.
  await page.getByPlaceholder('Find a file by name').press('Escape');
  await expect.poll(() => page.locator('.md-tree-row.md-current').textContent()).toBe('2024.md');
  expect(await page.locator('.md-tree-row.md-on-path').textContent()).toBe('▾daily');

  // The tree survives a visit to another panel.
  await page.getByRole('tab', { name: 'Outline' }).click();
  await page.getByRole('tab', { name: 'Files' }).click();
  expect(await treeRows()).toEqual(['▾daily', '2024.md', 'pic.png', 'guide.md', 'readme.md']);
  expect(page.pageErrors).toEqual([]);
});

test('a content search streams hits; clicking one lands on its line', async () => {
  await mount();
  await page.getByRole('tab', { name: 'Files' }).click();
  await openFolder('notes');
  await page.getByRole('tab', { name: 'Search' }).click();
  expect(await page.getByRole('status').textContent()).toBe(
    'Type to search the folder’s documents.',
  );
  await page.getByPlaceholder('Search in the folder').pressSequentially('needle');
  await expect.poll(() => page.getByRole('status').textContent()).toBe('2 matches · 2 files');
  // One host search for the whole word, typed within the debounce; every
  // keystroke took a new search number.
  const searches = await page.evaluate(() => (window as any).fixture.calls.searchContent);
  expect(searches).toHaveLength(1);
  expect(searches[0].slice(1)).toEqual(['notes', 'needle', false]);
  expect(await page.locator('.md-search-file-name').allTextContents()).toEqual([
    '2024.md',
    'guide.md',
  ]);
  expect(await page.locator('.md-search-hit mark').allTextContents()).toEqual(['NEEDLE', 'needle']);

  await page.getByRole('button', { name: 'Match case' }).click();
  await expect.poll(() => page.getByRole('status').textContent()).toBe('1 matches · 1 files');

  await page.getByRole('button', { name: 'Match case' }).click();
  await page.locator('.md-search-hit', { hasText: 'line three' }).click();
  await expect
    .poll(() => page.locator('.doc .md-landed').textContent())
    .toBe('the NEEDLE is on line three');
  expect(await page.locator('.doc .md-landed').getAttribute('data-doc-line')).toBe('3');
  expect(await page.locator('.md-search-file.md-current').textContent()).toContain('2024.md');
  expect(page.pageErrors).toEqual([]);
});

test('the outline nests headings, collapses them, filters them and reveals a heading', async () => {
  await mount();
  await page.getByRole('tab', { name: 'Files' }).click();
  await openFolder('notes');
  await page.locator('.md-tree-row', { hasText: 'readme.md' }).click();
  await page.getByRole('tab', { name: 'Outline' }).click();
  const rows = () => page.locator('.md-outline-item').allTextContents();
  await expect.poll(rows).toEqual(['H1Read me', 'H2Setup', 'H3Detail', 'H2Usage']);
  expect(await page.locator('.md-outline-row.md-current').textContent()).toContain('Read me');

  await page.locator('.md-outline-row', { hasText: 'Setup' }).getByLabel('Collapse').click();
  await expect.poll(rows).toEqual(['H1Read me', 'H2Setup', 'H2Usage']);
  await page.locator('.md-outline-row', { hasText: 'Setup' }).getByLabel('Expand').click();
  await expect.poll(rows).toEqual(['H1Read me', 'H2Setup', 'H3Detail', 'H2Usage']);

  await page.getByPlaceholder('Filter headings').fill('s');
  await expect.poll(rows).toEqual(['H2Setup', 'H2Usage']);
  expect(await page.locator('.md-outline mark').allTextContents()).toEqual(['S', 's']);
  await page.getByPlaceholder('Filter headings').fill('zzz');
  await expect
    .poll(() => page.locator('.md-sidebar-panel').textContent())
    .toBe('No heading matches.');
  await page.getByLabel('Clear').click();
  await page.locator('.md-outline-item', { hasText: 'Usage' }).click();
  await expect.poll(() => page.locator('.doc .md-landed').textContent()).toBe('## Usage');
  expect(await page.locator('.md-outline-row.md-current').textContent()).toContain('Usage');
});

test('width and collapse are remembered and clamped to the window', async () => {
  await freshPage({ width: 600, height: 600 });
  await page.evaluate(() => localStorage.setItem('zarvel.sidebar.width.v1', '900'));
  await mount();
  const width = () =>
    page.locator('aside.md-sidebar').evaluate((el) => el.getBoundingClientRect().width);
  await expect.poll(width).toBe(300);

  await page.setViewportSize({ width: 1200, height: 800 });
  const box = (await page.getByRole('separator').boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + 100);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 - 50, box.y + 100, { steps: 4 });
  expect(await page.evaluate(() => document.body.classList.contains('md-resizing'))).toBe(true);
  await page.mouse.up();
  await expect.poll(width).toBe(250);
  expect(await page.evaluate(() => localStorage.getItem('zarvel.sidebar.width.v1'))).toBe('250');

  await page.getByLabel('Collapse the sidebar').click();
  expect(await page.evaluate(() => localStorage.getItem('zarvel.sidebar.collapsed.v1'))).toBe('1');
  await page.reload();
  await page.waitForFunction(() => (window as any).fixtureReady === true);
  await loadModule(page, `/@fs${repoRoot}e2e/browser/pages/sidebar-page.tsx`, 'fixture');
  await mount();
  await page.locator('.md-sidebar-rail', { hasText: 'Search' }).click();
  await expect.poll(() => page.locator('.md-sidebar-tab.md-current').textContent()).toBe('Search');
  await expect.poll(width).toBe(250);
});

test('the sidebar speaks Chinese', async () => {
  await mount('zh-CN');
  expect(await page.locator('.md-sidebar-tab').allTextContents()).toEqual(['文件', '大纲', '搜索']);
  expect(await page.locator('.md-sidebar-panel').textContent()).toBe('没有打开的文档。');
  await page.getByRole('tab', { name: '搜索' }).click();
  expect(await page.locator('.md-sidebar-panel').textContent()).toBe('请先打开文件夹再搜索。');
  await page.getByRole('tab', { name: '文件' }).click();
  page.once('dialog', (dialog) => void dialog.accept('notes'));
  await page.getByRole('button', { name: '打开文件夹…' }).click();
  await page.getByPlaceholder('按名称查找文件').fill('guide');
  await expect
    .poll(() => page.locator('.md-sidebar-status').first().textContent())
    .toBe('1 个匹配文件');
});

test('a long folder draws only the rows near the view, and scrolling brings the rest', async () => {
  const many: Record<string, string> = {};
  for (let i = 0; i < 1000; i++) many[`big/n${String(i).padStart(4, '0')}.md`] = 'x';
  await page.evaluate((files) => (window as any).fixture.mount(files, 'en'), many);
  await page.getByRole('tab', { name: 'Files' }).click();
  await openFolder('big');
  const drawn = () => page.locator('.md-tree-rows .md-tree-row').allTextContents();
  const first = await drawn();
  expect(first[0]).toBe('n0000.md');
  expect(first.length).toBeLessThan(200);
  // The spacers keep the whole list's height, so the scroll range is right.
  const height = await page.locator('.md-tree-rows').evaluate((el) => el.scrollHeight);
  expect(height).toBe(1000 * 22);

  await page.locator('.md-sidebar-panel').evaluate((el) => (el.scrollTop = el.scrollHeight));
  await expect.poll(async () => (await drawn()).at(-1)).toBe('n0999.md');
  expect((await drawn()).length).toBeLessThan(200);
});
