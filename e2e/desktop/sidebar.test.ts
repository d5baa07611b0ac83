import { mkdirSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { sessionForFile, temporaryFolder } from './harness';

// The sidebar of the real program over a real folder: the folder is chosen
// through the folder dialog, the tree is expanded, a file is found by name,
// the folder's text is searched and a hit opens its document at its line.

const folder = temporaryFolder();
const root = join(realpathSync(folder.path), 'notes');
const answers = join(folder.path, 'dialog-answers.txt');
const app = sessionForFile({
  env: { ZARVEL_TEST_DIALOG_ANSWERS: answers, XDG_CONFIG_HOME: join(folder.path, 'config') },
  prepare: () => {
    mkdirSync(join(root, 'daily'), { recursive: true });
    mkdirSync(join(folder.path, 'config'));
    writeFileSync(join(root, 'readme.md'), '# Read me\n\nintro\n');
    writeFileSync(join(root, 'daily', 'plan.md'), '# Plan\n\nfirst\n\nthe quokka line\n');
    writeFileSync(join(root, 'daily', 'photo.png'), 'png');
    writeFileSync(answers, `${root}\n`);
  },
});
afterAll(() => folder.remove());

function call(method: string, path: string, body?: unknown): Promise<any> {
  return app.driver.request(method, `/session/${app.session.id}${path}`, body);
}

async function element(selector: string): Promise<string> {
  await app.session.waitFor(`return document.querySelector(${JSON.stringify(selector)}) !== null`);
  const found = await call('POST', '/element', { using: 'css selector', value: selector });
  return Object.values(found)[0] as string;
}

/** Clicks the centre of the element, as a user's mouse would. */
async function click(selector: string): Promise<void> {
  await call('POST', `/element/${await element(selector)}/click`, {});
}

async function typeInto(selector: string, text: string): Promise<void> {
  await call('POST', `/element/${await element(selector)}/value`, { text });
}

const texts = (selector: string) =>
  app.session.execute<string[]>(
    `return [...document.querySelectorAll(${JSON.stringify(selector)})].map((el) => el.textContent)`,
  );

test('open a folder, expand it, find a file by name, search and land on the hit’s line', async () => {
  await click('.md-sidebar-tab[data-panel="files"]');
  await click('.md-sidebar-empty button');
  await app.session.waitFor(
    'return document.querySelectorAll(".md-tree-rows .md-tree-row").length === 2',
  );
  expect(await texts('.md-tree-rows .md-tree-row')).toEqual(['▸daily', 'readme.md']);

  await click('.md-tree-row[data-path$="/daily"]');
  await app.session.waitFor(
    'return document.querySelectorAll(".md-tree-rows .md-tree-row").length === 3',
  );
  expect(await texts('.md-tree-rows .md-tree-row')).toEqual(['▾daily', 'plan.md', 'readme.md']);

  await typeInto('.md-sidebar-query input', 'pln');
  await app.session.waitFor('return document.querySelector(".md-name-result") !== null');
  expect(await texts('.md-name-result')).toEqual(['plan.mddaily']);
  await click('.md-name-result');
  await app.session.waitFor(
    `return window.__zarvelShell.getState().document?.path === ${JSON.stringify(join(root, 'daily', 'plan.md'))}`,
  );

  await click('.md-sidebar-tab[data-panel="search"]');
  await typeInto('.md-sidebar-query input', 'quokka');
  await app.session.waitFor('return document.querySelector(".md-search-hit") !== null', 20000);
  expect(await texts('.md-search-hit')).toEqual(['5the quokka line']);

  // Another document first, so the hit has to open its file again.
  await app.session.evaluate('await window.__zarvelShell.open(args[0])', join(root, 'readme.md'));
  await click('.md-search-hit');
  await app.session.waitFor(
    `const state = window.__zarvelShell.getState();
     return state.document?.path === ${JSON.stringify(join(root, 'daily', 'plan.md'))} &&
       state.caret?.line === 5 && state.caret?.column === 5`,
    20000,
  );
  expect(await app.session.execute('return window.getSelection().anchorNode.textContent')).toBe(
    'the quokka line',
  );
});
