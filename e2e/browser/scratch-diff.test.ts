import { test } from 'vitest';
import { RICH_DOCUMENT } from '../fixtures/rich-document';
import { launchBrowser, openPage, repoRoot, startDevServer } from './harness';

test('diff', async () => {
  const [browser, server] = await Promise.all([launchBrowser(), startDevServer()]);
  const page = await openPage(browser, `${server.url}/@fs${repoRoot}e2e/browser/pages/blocks.html`);
  page.on('console', (m) => console.log('PAGE', m.text()));
  for (let i = 0; ; i++) {
    try { await page.waitForFunction(() => (window as any).fixtureReady === true, null, { timeout: 20000 }); break; }
    catch (e) { if (i === 3) throw e; await page.reload(); }
  }
  await page.evaluate((text) => {
    const w = window as any;
    w.ed = new w.editorModule.RichEditorCore(document.getElementById('host'), { initialText: text });
  }, RICH_DOCUMENT);
  const code = page.locator('.md-code-wrap[data-lang="ts"]');
  await code.locator('pre.md-codeBlock').click();
  await new Promise((r) => setTimeout(r, 500));
  console.log(await code.evaluate((e) => e.outerHTML.slice(0, 3000)));
  console.log(page.pageErrors.map(String));
  await browser.close(); await server.close();
});
