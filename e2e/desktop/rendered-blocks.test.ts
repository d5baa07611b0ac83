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
  // The font faces point into the program's own scheme (or inline data), never outside.
  const sources = await session.execute<string[]>(
    `return [...document.styleSheets]
       .flatMap((sheet) => [...sheet.cssRules])
       .filter((rule) => rule instanceof CSSFontFaceRule && rule.style.fontFamily.includes('KaTeX'))
       .flatMap((rule) => [...rule.style.getPropertyValue('src').matchAll(/url\\(["']?([^"')]+)/g)].map((m) => m[1]))
       .map((url) => new URL(url, document.baseURI).href);`,
  );
  expect(sources.length).toBeGreaterThan(10);
  for (const source of sources) expect(source).toMatch(/^(zarvel:\/\/app\/|data:)/);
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
