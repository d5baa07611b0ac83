// Opens a document with 50 formulas, 10 Mermaid diagrams and 10 ECharts
// charts in the rich editor in headless Chromium and prints the first paint
// of its text and the time until every preview is drawn; the reference is
// the same document with the diagram and chart fences as plain code, opened
// in the same run.
import { createRequire } from 'node:module';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { fileURLToPath, pathToFileURL } from 'node:url';

const repoRoot = fileURLToPath(new URL('../../', import.meta.url));
const uiRoot = `${repoRoot}ui/`;
const require = createRequire(`${uiRoot}package.json`);
const { chromium } = require('playwright-core');
const { createServer } = await import(pathToFileURL(require.resolve('vite')).href);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);

function chromiumPath() {
  if (process.env.ZARVEL_CHROMIUM) return process.env.ZARVEL_CHROMIUM;
  for (const p of [
    '/usr/lib/chromium/chromium',
    '/usr/bin/chromium',
    '/usr/bin/chromium-browser',
  ]) {
    if (existsSync(p)) return p;
  }
  throw new Error('Chromium not found (set ZARVEL_CHROMIUM)');
}

const server = await createServer({
  root: uiRoot,
  configFile: `${uiRoot}vite.config.ts`,
  logLevel: 'error',
  cacheDir: `${tmpdir()}/zarvel-bench-blocks-vite`,
  optimizeDeps: {
    entries: [`${repoRoot}bench/blocks/page.ts`],
    include: ['katex', 'mermaid', 'echarts', 'json5', 'lowlight'],
  },
  server: { host: '127.0.0.1', port: 0, hmr: false, fs: { allow: [repoRoot] } },
});
await server.listen();
const { port } = server.httpServer.address();
const pageUrl = `http://127.0.0.1:${port}/@fs${repoRoot}bench/blocks/page.html`;
const browser = await chromium.launch({
  executablePath: chromiumPath(),
  headless: true,
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking'],
});

async function measure(rendered) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pageUrl);
  await page.waitForFunction(() => window.benchReady === true, null, { timeout: 120000 });
  // A first opening loads the engines; the measured one shows a warm page.
  await page.evaluate((r) => window.bench.open(r), rendered);
  const result = await page.evaluate((r) => window.bench.open(r), rendered);
  await context.close();
  if (errors.length) throw new Error(errors.join('; '));
  return result;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const f = (n) => n.toFixed(1).padStart(8);
try {
  const rendered = [];
  const plain = [];
  for (let i = 0; i < ROUNDS; i++) {
    rendered.push(await measure(true));
    plain.push(await measure(false));
  }
  const r = {
    firstPaint: median(rendered.map((x) => x.firstPaint)),
    all: median(rendered.map((x) => x.allPreviews)),
  };
  const p = median(plain.map((x) => x.firstPaint));
  console.log(
    'rendered blocks benchmark: 50 formulas, 10 diagrams, 10 charts; times in ms (median)',
  );
  console.log(
    `  first paint of the text      ${f(r.firstPaint)}   (plain-code reference ${f(p)}, ratio ×${(r.firstPaint / p).toFixed(2)})`,
  );
  console.log(`  every preview drawn          ${f(r.all)}`);
  const waited = rendered.filter((x) => x.atPaint.diagrams > 0 || x.atPaint.charts > 0).length;
  console.log(
    `  diagrams or charts already drawn at first paint: ${waited} of ${rendered.length} runs (expected 0)`,
  );
  console.log(`  caret kept while previews drew in: ${rendered.every((x) => x.caretKept)}`);
  console.log(`  failed previews: ${rendered.reduce((n, x) => n + x.errors, 0)}`);
  if (waited > 0 || !rendered.every((x) => x.caretKept)) process.exitCode = 1;
} finally {
  await browser.close();
  await server.close();
}
