import { expect, test } from 'vitest';
import { chromiumWith, loadModule, openPage, startDevServer } from './harness';

const app = chromiumWith(startDevServer);

test('the dev server lets a page import UI modules directly', async () => {
  const page = await openPage(app.browser, app.server.url + '/');
  await loadModule(page, '/src/host-adapter/bridge.ts', 'bridgeModule');
  const found = await page.evaluate(() => {
    const bridge = (window as any).bridgeModule;
    return typeof bridge.findHostBridge === 'function' && bridge.findHostBridge() === undefined;
  });
  expect(found).toBe(true);
});
