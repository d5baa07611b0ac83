import { beforeAll, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { chromiumWith, loadModule, openPage, repoRoot, startDevServer } from './harness';

let page: Page;

const app = chromiumWith(startDevServer);
beforeAll(async () => {
  page = await openPage(
    app.browser,
    `${app.server.url}/@fs${repoRoot}e2e/browser/pages/editor.html`,
  );
  for (let attempt = 0; ; attempt++) {
    try {
      await page.waitForFunction(() => (window as any).fixtureReady === true, null, {
        timeout: 20000,
      });
      await loadModule(page, `/@fs${repoRoot}e2e/browser/pages/editor-react.tsx`, 'component');
      break;
    } catch (error) {
      if (attempt === 3) throw error;
      await page.reload();
    }
  }
});

test('the component creates the editor once, takes new props live and cleans up', async () => {
  await page.evaluate(() => (window as any).component.render({ initialText: '# Hi' }));
  const host = await page.evaluate(() => {
    const el = document.querySelector('#host > .editor-host')!;
    return {
      classes: el.className,
      editable: el.querySelector('.md-editor')!.getAttribute('contenteditable'),
    };
  });
  expect(host).toEqual({ classes: 'editor-host', editable: 'true' });
  await page.keyboard.press('End');
  await page.keyboard.type(' there');
  const text = await page.evaluate(() =>
    (window as any).component.handle.current.getMarkdownText(''),
  );
  expect(text).toBe('# Hi there\n');
  expect(await page.evaluate(() => (window as any).component.events.changes)).toBeGreaterThan(0);

  // A new initialText does not re-create the editor; the mode applies at once.
  await page.evaluate(() =>
    (window as any).component.render({ initialText: 'ignored', mode: 'browse' }),
  );
  const after = await page.evaluate(() => {
    const el = document.querySelector('#host > .editor-host')!;
    return {
      classes: el.className,
      editable: el.querySelector('.md-editor')!.getAttribute('contenteditable'),
      text: (window as any).component.handle.current.getMarkdownText(''),
      format: (window as any).component.handle.current.format('bold'),
    };
  });
  expect(after).toEqual({
    classes: 'editor-host is-browse',
    editable: 'false',
    text: '# Hi there\n',
    format: false,
  });

  await page.evaluate(() => (window as any).component.unmount());
  expect(await page.evaluate(() => document.querySelectorAll('.md-editor').length)).toBe(0);
  expect(await page.evaluate(() => (window as any).component.handle.current)).toBeNull();
});
