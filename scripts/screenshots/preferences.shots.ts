// Screenshots of the preferences: the dialog in both languages, the native menu bar opened in both
// languages (the whole screen, since the menu is drawn outside the page), and a rich document in
// every theme.
import { execFile } from 'node:child_process';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, test } from 'vitest';
import { Driver, repoRoot, temporaryFolder, type Session } from '../../e2e/desktop/harness';
import { pressKeys } from '../../e2e/desktop/keyboard';
import { chooseInMenu as choose, windowPoint } from '../../e2e/desktop/native-menu';

const run = promisify(execFile);
const out = process.env.SCREENSHOTS_DIR ?? join(repoRoot, 'build/screenshots');
const folder = temporaryFolder();
mkdirSync(out, { recursive: true });
afterAll(() => folder.remove());

async function painted(session: Session): Promise<void> {
  await session.evaluate(
    'await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))',
  );
}

async function shot(session: Session, name: string): Promise<void> {
  await painted(session);
  writeFileSync(join(out, `desktop-${name}.png`), await session.screenshot());
}

/** Opens the View menu with the keyboard and photographs the screen, then closes it again. */
async function menuShot(session: Session, name: string): Promise<void> {
  const point = await windowPoint(session);
  for (const key of ['F10', 'Right', 'Right', 'Right', 'Down'])
    await pressKeys(point.x, point.y, [key]);
  // The menu is drawn by the toolkit, outside the page: wait until the screen shows it open by
  // photographing until two consecutive pictures agree.
  let previous = '';
  for (let attempt = 0; attempt < 40; attempt++) {
    const { stdout } = await run('import', ['-window', 'root', '-format', '%#', 'info:']);
    if (stdout === previous) break;
    previous = stdout;
  }
  await run('import', ['-window', 'root', join(out, `desktop-menu-${name}.png`)]);
  await pressKeys(point.x, point.y, ['Escape']);
  await pressKeys(point.x, point.y, ['Escape']);
}

test('preferences, menu and themes', async () => {
  const file = join(folder.path, 'field-notes.md');
  copyFileSync(join(repoRoot, 'scripts/screenshots/field-notes.md'), file);
  const env: Record<string, string> = {};
  for (const name of ['XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME']) {
    env[name] = join(folder.path, name.toLowerCase());
    mkdirSync(env[name], { recursive: true });
  }
  const driver = await Driver.start({ env });
  try {
    const session = await driver.session();
    await session.waitFor('return window.__zarvelPreferences !== undefined');
    await session.evaluate('await window.__zarvelShell.open(args[0]);', file);
    await session.waitFor('return document.querySelector(".md-editor h1") !== null');
    for (const [id, locale] of [
      ['langZh', 'zh-CN'],
      ['langEn', 'en'],
    ]) {
      await choose(session, id);
      await session.waitFor(`return document.documentElement.lang === "${locale}"`);
      await menuShot(session, locale);
      await choose(session, 'settings');
      await session.waitFor('return document.querySelector(".md-preferences") !== null');
      await shot(session, `preferences-${locale}`);
      await session.execute(
        'document.querySelector(".md-preferences-body, .md-pref-body").scrollTop = 1e6',
      );
      await shot(session, `preferences-shortcuts-${locale}`);
      await session.execute('window.__zarvelPreferences.closeDialog()');
      await session.waitFor('return document.querySelector(".md-preferences") === null');
    }
    for (const theme of ['system', 'parchment', 'dark', 'mint']) {
      await choose(session, `theme${theme[0].toUpperCase()}${theme.slice(1)}`);
      await session.waitFor(
        `return window.__zarvelPreferences.getState().themeChoice === "${theme}"`,
      );
      await shot(session, `theme-${theme}`);
    }
    await session.close();
  } finally {
    await driver.stop();
  }
});
