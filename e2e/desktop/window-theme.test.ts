import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { expect, test } from 'vitest';
import { sessionForFile } from './harness';
import { windowWithTitle } from './shell-close-request';

// The window's own parts (its menu bar here: Xvfb draws no frame) follow the
// theme the page asks for.

const run = promisify(execFile);
const app = sessionForFile();

/** The mean brightness (0–255) of a strip of the window's menu bar, read off the X screen. */
async function menuBarBrightness(windowId: string): Promise<number> {
  const { stdout } = await run('convert', [
    `x:${windowId}`,
    '-crop',
    '300x4+300+2',
    '-colorspace',
    'Gray',
    '-format',
    '%[fx:255*mean]',
    'info:',
  ]);
  return Number(stdout.trim());
}

async function brightnessWhere(windowId: string, accept: (value: number) => boolean) {
  let value = NaN;
  for (let attempt = 0; attempt < 200; attempt++) {
    value = await menuBarBrightness(windowId);
    if (accept(value)) return value;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the menu bar stayed at brightness ${value}`);
}

test('the dark theme darkens the window, and the light theme brings it back', async () => {
  const title = `Zarvel theme ${Date.now()}`;
  await app.session.evaluate('await window.__zarvelHostAdapter.setTitle(args[0]);', title);
  let id: string | null = null;
  for (let attempt = 0; attempt < 200 && !id; attempt++) {
    id = await windowWithTitle(title);
    if (!id) await new Promise((resolve) => setTimeout(resolve, 25));
  }
  expect(id).not.toBeNull();

  await app.session.evaluate('await window.__zarvelHostAdapter.setWindowTheme(false);');
  const light = await brightnessWhere(id!, (value) => value > 160);
  await app.session.evaluate('await window.__zarvelHostAdapter.setWindowTheme(true);');
  const dark = await brightnessWhere(id!, (value) => value < 100);
  expect(dark).toBeLessThan(light);
  await app.session.evaluate('await window.__zarvelHostAdapter.setWindowTheme(false);');
  await brightnessWhere(id!, (value) => value > 160);
});
