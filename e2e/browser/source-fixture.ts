import type { Browser, Page } from 'playwright-core';
import { loadModule, openPage, repoRoot, type RunningServer } from './harness';

/**
 * The source and split fixture page with its React module loaded as
 * `window.fx`. The dev server may re-optimise its dependencies on first use
 * and answer with outdated modules; a reload picks up the new ones.
 */
export async function openSourceFixture(browser: Browser, server: RunningServer): Promise<Page> {
  const page = await openPage(
    browser,
    `${server.url}/@fs${repoRoot}e2e/browser/pages/source-split.html`,
  );
  for (let attempt = 0; ; attempt++) {
    try {
      await page.waitForFunction(() => (window as any).fixtureReady === true, null, {
        timeout: 20000,
      });
      await loadModule(page, `/@fs${repoRoot}e2e/browser/pages/source-split.tsx`, 'fx');
      // A page that mixes modules from before and after such a re-bundling cannot mount the editor.
      const mounted = await page.evaluate(() => {
        const fx = (window as any).fx;
        fx.renderSource({ text: '' });
        const ok = fx.source.current !== null;
        fx.unmount();
        return ok;
      });
      if (!mounted) throw new Error('the source editor did not mount');
      return page;
    } catch (error) {
      if (attempt === 3) throw error;
      await page.reload();
    }
  }
}
