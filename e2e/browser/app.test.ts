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

test('the built app starts without a host and shows the landing page', async () => {
  const page = await openPage(browser, server.url + '/');
  await expect.poll(() => page.textContent('.md-landing-title')).toBe('澄页 · Zarvel');
  expect(await page.getAttribute('.md-app', 'data-environment')).toBe('browser');
  expect(await page.title()).toBe('Zarvel');
  expect(await page.evaluate(() => '__ZARVEL__' in window)).toBe(false);
});
