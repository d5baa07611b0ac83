import { test } from 'vitest';
import { launchBrowser, openPage, repoRoot, startDevServer } from './harness';

test('shot', async () => {
  const [browser, server] = await Promise.all([launchBrowser(), startDevServer()]);
  const page = await openPage(browser, `${server.url}/@fs${repoRoot}e2e/browser/pages/blocks.html`);
  await page.setViewportSize({ width: 1100, height: 2600 });
  for (let i = 0; ; i++) {
    try { await page.waitForFunction(() => (window as any).fixtureReady === true, null, { timeout: 20000 }); break; }
    catch (e) { if (i === 3) throw e; await page.reload(); }
  }
  await page.evaluate(() => {
    const w = window as any;
    w.core = new w.editorModule.RichEditorCore(document.getElementById('host'), { initialText: w.fixtures.RICH_DOCUMENT });
  });
  await page.waitForSelector('.md-code-wrap[data-lang="echarts"] canvas', { timeout: 20000 }).catch(() => {});
  await page.waitForSelector('.md-code-wrap[data-lang="mermaid"] svg', { timeout: 20000 }).catch(() => {});
  console.log(page.pageErrors.map(String));
  await page.screenshot({ path: '/tmp/nv-shot.png', fullPage: true });
  await browser.close();
  await server.close();
});
