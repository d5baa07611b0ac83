import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser, openPage, startPreviewServer, type RunningServer } from './harness';

let browser: Browser;
let server: RunningServer;

beforeAll(async () => {
  [browser, server] = await Promise.all([launchBrowser(), startPreviewServer()]);
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

test('the built app starts without a host and shows the product', async () => {
  const page = await openPage(browser, server.url + '/');
  await expect.poll(() => page.textContent('h1')).toBe('Zarvel');
  expect(await page.textContent('[data-testid=environment]')).toBe('browser');
  expect(await page.evaluate(() => '__ZARVEL__' in window)).toBe(false);
});
