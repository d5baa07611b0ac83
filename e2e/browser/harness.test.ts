import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser, loadModule, openPage, startDevServer, type RunningServer } from './harness';

let browser: Browser;
let server: RunningServer;

beforeAll(async () => {
  [browser, server] = await Promise.all([launchBrowser(), startDevServer()]);
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

test('the dev server lets a page import UI modules directly', async () => {
  const page = await openPage(browser, server.url + '/');
  await loadModule(page, '/src/host-adapter/bridge.ts', 'bridgeModule');
  const found = await page.evaluate(() => {
    const bridge = (window as any).bridgeModule;
    return typeof bridge.findHostBridge === 'function' && bridge.findHostBridge() === undefined;
  });
  expect(found).toBe(true);
});
