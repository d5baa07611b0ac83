import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { RICH_DOCUMENT } from '../fixtures/rich-document';
import { Driver, temporaryFolder, type Session } from './harness';

// The rendered blocks in the real program window: WebKitGTK loading the
// embedded UI under the program's content-security policy, so every lazily
// loaded engine, style sheet and font must come from the program itself.

const folder = temporaryFolder();
const file = join(folder.path, `blocks-${process.pid}.md`);

let driver: Driver;
let session: Session;

beforeAll(async () => {
  writeFileSync(file, RICH_DOCUMENT);
  const config = join(folder.path, 'config');
  mkdirSync(config);
  driver = await Driver.start({ env: { XDG_CONFIG_HOME: config } });
  session = await driver.session([file]);
  await session.waitFor('return document.querySelector(".md-editor h1") !== null', 30000);
}, 120000);
afterAll(async () => {
  await session?.close();
  await driver?.stop();
  folder.remove();
});

test('KaTeX draws the formulas with its own fonts loaded', async () => {
  await session.waitFor(
    'return document.querySelector("div.md-preview .katex-display") !== null',
    30000,
  );
  const loaded = await session.waitFor<string[]>(
    `const fonts = [...document.fonts].filter((f) => f.family.includes('KaTeX') && f.status === 'loaded');
     return fonts.length ? fonts.map((f) => f.family) : null;`,
    30000,
  );
  expect(loaded).toEqual(expect.arrayContaining(['KaTeX_Main']));
  // The font files came from the program's own scheme (or inline data), never from outside.
  const sources = await session.execute<string[]>(
    `return performance.getEntriesByType('resource').map((e) => e.name).filter((n) => /katex|\\.woff2?/i.test(n));`,
  );
  for (const source of sources) expect(source).toMatch(/^(zarvel:|data:)/);
});

test('Mermaid draws an SVG diagram and ECharts a canvas chart', async () => {
  const svg = await session.waitFor<string>(
    `const svg = document.querySelector('.md-code-wrap[data-lang="mermaid"] .md-preview svg');
     return svg ? svg.textContent : null;`,
    30000,
  );
  expect(svg).toContain('Keep the file');
  const size = await session.waitFor<number[]>(
    `const c = document.querySelector('.md-code-wrap[data-lang="echarts"] .md-preview canvas');
     return c && c.width > 0 ? [c.width, c.height] : null;`,
    30000,
  );
  expect(size[0]).toBeGreaterThan(100);
  expect(size[1]).toBeGreaterThan(100);
  // No engine reported a failure in place.
  expect(
    await session.execute('return document.querySelectorAll(".md-preview-error").length;'),
  ).toBe(0);
});

test('the engines are lazily loaded chunks of the embedded UI', async () => {
  const scripts = await session.execute<string[]>(
    `return performance.getEntriesByType('resource').map((e) => e.name).filter((n) => n.endsWith('.js'));`,
  );
  expect(scripts.length).toBeGreaterThan(1);
  for (const script of scripts) expect(script).toMatch(/^zarvel:\/\/app\//);
});
