import { expect, test } from 'vitest';
import { chromiumWith, openPage, startPreviewServer } from './harness';

const app = chromiumWith(startPreviewServer);

test('the built app starts without a host and shows the landing page', async () => {
  const page = await openPage(app.browser, app.server.url + '/');
  await expect.poll(() => page.textContent('.md-landing-title')).toBe('澄页 · Zarvel');
  expect(await page.getAttribute('.md-app', 'data-environment')).toBe('browser');
  expect(await page.title()).toBe('Zarvel');
  expect(await page.evaluate(() => '__ZARVEL__' in window)).toBe(false);
});
