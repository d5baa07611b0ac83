import { expect, test } from 'vitest';
import { chromiumWith, openPage, startPreviewServer } from './harness';

// The preferences dialog of the built app in Chromium, driven with the real keyboard and mouse.

const app = chromiumWith(startPreviewServer);

async function openPreferences() {
  const page = await openPage(app.browser, app.server.url + '/');
  await page.waitForSelector('.md-landing');
  await page.evaluate(() => localStorage.setItem('zarvel.locale.v1', 'en'));
  await page.reload();
  await page.waitForSelector('.md-landing');
  await page.keyboard.press('Control+Comma');
  await page.waitForSelector('.md-preferences');
  return page;
}

const binding = (id: string) => `[data-shortcut=${id}] .md-pref-binding`;

test('the language select re-renders every text at once and is stored', async () => {
  const page = await openPreferences();
  expect(await page.textContent('#md-preferences-title')).toBe('Preferences');
  await page.selectOption('#md-pref-language', 'zh-CN');
  await expect.poll(() => page.textContent('#md-preferences-title')).toBe('偏好设置');
  expect(await page.getAttribute('html', 'lang')).toBe('zh-CN');
  expect(await page.getAttribute('[data-command=new]', 'title')).toBe('新建（Ctrl/⌘ + N）');
  expect(await page.evaluate(() => localStorage.getItem('zarvel.locale.v1'))).toBe('zh-CN');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.md-preferences', { state: 'detached' });
  expect(page.pageErrors).toEqual([]);
});

test('capturing a shortcut refuses reserved, modifier-less and taken keys, then keeps a free one', async () => {
  const page = await openPreferences();
  await page.click('[data-shortcut=bold] [data-action=change]');
  expect(await page.textContent(binding('bold'))).toBe('Press a combination…');
  const refusal = () => page.textContent('.md-pref-warning[role=status]');
  await page.keyboard.press('Control+z');
  await expect.poll(refusal).toContain('reserved by the system');
  await page.keyboard.press('Shift+K');
  await expect.poll(refusal).toBe('A shortcut needs Ctrl/⌘ plus a regular key.');
  await page.keyboard.press('Control+o');
  await expect.poll(refusal).toBe('That combination is already used by “Open…”. Pick another.');
  await page.keyboard.press('Control+Alt+b');
  await expect.poll(() => page.textContent(binding('bold'))).toBe('Ctrl/⌘ + Alt + B');
  expect(await page.isVisible('[data-shortcut=bold] [data-action=default]')).toBe(true);

  // Kept across a reload of the page.
  await page.keyboard.press('Escape');
  await page.reload();
  await page.waitForSelector('.md-landing');
  await page.keyboard.press('Control+Comma');
  await expect.poll(() => page.textContent(binding('bold'))).toBe('Ctrl/⌘ + Alt + B');
  await page.click('[data-shortcut=bold] [data-action=default]');
  expect(await page.textContent(binding('bold'))).toBe('Ctrl/⌘ + B');
  expect(await page.evaluate(() => localStorage.getItem('zarvel.shortcuts.v1'))).toBeNull();
});

test('taking the source toggle’s key and pressing Escape restores both bindings', async () => {
  const page = await openPreferences();
  await page.click('[data-shortcut=save] [data-action=change]');
  await page.keyboard.press('Control+Slash');
  await page.waitForSelector('[data-offer=save]');
  expect(await page.textContent('[data-offer=save] span')).toContain('“Toggle source mode”');
  await page.click('[data-offer=save] .md-button >> nth=0');
  await expect.poll(() => page.textContent(binding('save'))).toBe('Ctrl/⌘ + /');
  expect(await page.textContent(binding('toggleSource'))).toBe('Press a combination…');
  await page.keyboard.press('Escape');
  await expect.poll(() => page.textContent(binding('save'))).toBe('Ctrl/⌘ + S');
  expect(await page.textContent(binding('toggleSource'))).toBe('Ctrl/⌘ + /');
  // The dialog stays open: that Escape belonged to the capture.
  expect(await page.isVisible('.md-preferences')).toBe(true);
});

test('Ctrl with the mouse wheel steps the font size, never past the largest', async () => {
  const page = await openPreferences();
  await page.keyboard.press('Escape');
  await page.mouse.move(600, 400);
  await page.keyboard.down('Control');
  for (let notch = 0; notch < 3; notch++) await page.mouse.wheel(0, -100);
  await page.keyboard.up('Control');
  const size = () =>
    page.evaluate(() => document.documentElement.style.getPropertyValue('--md-body-size'));
  await expect.poll(size).toBe('19px');
  const stored = await page.evaluate(() => localStorage.getItem('zarvel.settings.v1'));
  expect(JSON.parse(stored!).fontScale).toBe('xlarge');
});
