// Screenshots of the real program under Xvfb: landing page, the four modes, the reload question,
// the conflict banner and the unsaved-changes question, in English and Chinese; and a 20 MB document
// at its start and in its middle, with its outline.
import { copyFileSync, mkdirSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, test } from 'vitest';
import { Driver, repoRoot, temporaryFolder, type Session } from '../../e2e/desktop/harness';
import { generateBody } from '../../bench/markdown/generate';

const out = process.env.SCREENSHOTS_DIR ?? join(repoRoot, 'build/screenshots');
const folder = temporaryFolder();
mkdirSync(out, { recursive: true });
afterAll(() => folder.remove());

const LOCALES = ['en', 'zh-CN'] as const;

async function shot(session: Session, name: string, locale: string): Promise<void> {
  // Two frames for the last change to be painted.
  await session.evaluate(
    'await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))',
  );
  writeFileSync(join(out, `desktop-${name}-${locale}.png`), await session.screenshot());
}

const shell = (session: Session, body: string) =>
  session.evaluate(`const shell = window.__zarvelShell; ${body}`);

/**
 * Chooses the interface language as the preferences would, and starts the page again. The page
 * storage of driven sessions outlives them, so the choice found before is put back afterwards.
 */
async function chooseLocale(session: Session, locale: string): Promise<void> {
  const before = await session.execute<string | null>(
    'return localStorage.getItem("zarvel.locale.v1")',
  );
  if (stored === undefined) stored = before;
  await session.execute(
    'localStorage.setItem("zarvel.locale.v1", JSON.stringify(arguments[0])); window.beforeReload = true; location.reload()',
    locale,
  );
  await session.waitFor(
    `return !window.beforeReload && window.__zarvelShell !== undefined && document.documentElement.lang === ${JSON.stringify(locale)}`,
  );
}

/** The language choice found before the first change: undefined until then. */
let stored: string | null | undefined;

async function restoreLocale(session: Session): Promise<void> {
  if (stored === undefined) return;
  if (stored === null) await session.execute('localStorage.removeItem("zarvel.locale.v1")');
  else await session.execute('localStorage.setItem("zarvel.locale.v1", arguments[0])', stored);
}

/** Folders of the program's own for settings and caches: an empty recent list, and none of the
 *  user's. */
function ownFolders(home: string): Record<string, string> {
  const env: Record<string, string> = {};
  for (const name of ['XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME']) {
    env[name] = join(folder.path, home, name.toLowerCase());
    mkdirSync(env[name], { recursive: true });
  }
  return env;
}

for (const locale of LOCALES) {
  test(`desktop ${locale}`, async () => {
    const file = join(folder.path, `field-notes-${locale}.md`);
    copyFileSync(join(repoRoot, 'scripts/screenshots/field-notes.md'), file);
    const driver = await Driver.start({ env: ownFolders(`home-${locale}`) });
    try {
      const landing = await driver.session();
      await chooseLocale(landing, locale);
      await landing.waitFor('return document.querySelector(".md-landing-title") !== null');
      await shot(landing, 'landing', locale);
      await restoreLocale(landing);
      await landing.close();

      // A page started again does not take the command line's file twice: the file is opened after.
      const session = await driver.session();
      await chooseLocale(session, locale);
      await shell(session, `await shell.open(${JSON.stringify(file)});`);
      await session.waitFor('return document.querySelector(".md-editor h1") !== null');
      await shot(session, 'edit', locale);
      for (const mode of ['mixed', 'source', 'browse']) {
        await shell(session, `shell.setMode(${JSON.stringify(mode)});`);
        await session.waitFor(
          `return document.querySelector(".md-app").dataset.mode === "${mode}"`,
        );
        await shot(session, mode === 'mixed' ? 'split' : mode, locale);
      }
      await shell(session, 'shell.setMode("edit");');
      await session.evaluate(
        `const view = document.querySelector(".md-editor");
         view.focus();
         document.execCommand("insertText", false, "Draft: ");`,
      );
      await session.waitFor('return document.querySelector(".md-tab.is-dirty") !== null');
      await shell(session, 'void shell.closeTab(shell.getState().activeId);');
      await session.waitFor('return document.querySelector(".md-dialog") !== null');
      await shot(session, 'unsaved', locale);
      await session.evaluate('document.querySelector(".md-dialog [data-answer=cancel]").click();');

      writeFileSync(file, '# Field notes\n\nRewritten by another program.\n');
      const later = new Date(Date.now() + 5000);
      utimesSync(file, later, later);
      await session.waitFor(
        'return document.querySelector(".md-dialog[data-question=reload]") !== null',
      );
      await shot(session, 'reload', locale);
      await session.evaluate('document.querySelector(".md-dialog [data-answer=keep]").click();');
      await shell(session, 'await shell.save(false);');
      await session.waitFor('return document.querySelector(".md-conflict") !== null');
      await shot(session, 'conflict', locale);
      await shell(session, 'await shell.resolveConflict("overwrite");');
      await restoreLocale(session);
      await session.close();
    } finally {
      await driver.stop();
    }
  });
}

test('desktop long document', async () => {
  const file = join(folder.path, 'long-notes.md');
  writeFileSync(file, generateBody(20_000_000, { footnoteDefinitions: true }));
  const driver = await Driver.start({ env: ownFolders('home-long') });
  try {
    const session = await driver.session([file]);
    await session.waitFor(
      'return document.querySelector(".md-rich-pane .ProseMirror > p") !== null',
      120000,
    );
    await session.evaluate(
      'document.querySelector(".md-sidebar-tab[data-panel=outline]")?.click();',
    );
    await shot(session, 'long-start', 'en');
    // The middle, once what is in view has been put in place.
    await session.evaluate(`
      let el = document.querySelector('.md-rich-pane .ProseMirror');
      while (el && !(el.scrollHeight > el.clientHeight + 10 && /auto|scroll/.test(getComputedStyle(el).overflowY)))
        el = el.parentElement;
      el.scrollTop = (el.scrollHeight - el.clientHeight) / 2;`);
    await session.waitFor(
      `const pane = document.querySelector('.md-rich-pane .ProseMirror');
       return [...pane.children].some((c) => {
         const r = c.getBoundingClientRect();
         return c.tagName === 'P' && r.top > 0 && r.bottom < innerHeight;
       });`,
      60000,
    );
    await shot(session, 'long-middle', 'en');
    await session.close();
  } finally {
    await driver.stop();
  }
}, 300000);
