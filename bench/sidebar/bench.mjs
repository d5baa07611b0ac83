// The sidebar's file tree over a folder of 50,000 entries in headless
// Chromium: time from choosing the folder to the painted first level, and the
// frame intervals while scrolling it, beside the idle frame rhythm of the same
// page as the reference.
import { createRequire } from 'node:module';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { fileURLToPath, pathToFileURL } from 'node:url';

const repoRoot = fileURLToPath(new URL('../../', import.meta.url));
const uiRoot = `${repoRoot}ui/`;
const require = createRequire(`${uiRoot}package.json`);
const { chromium } = require('playwright-core');
const { createServer } = await import(pathToFileURL(require.resolve('vite')).href);

const ENTRIES = Number(process.env.BENCH_ENTRIES ?? 50000);
const ROUNDS = 7;
const FRAMES = 240;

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
  cacheDir: `${tmpdir()}/zarvel-bench-sidebar-vite`,
  optimizeDeps: { entries: [`${repoRoot}bench/sidebar/page.tsx`] },
  server: { host: '127.0.0.1', port: 0, hmr: false, fs: { allow: [repoRoot] } },
});
await server.listen();
const { port } = server.httpServer.address();
const pageUrl = `http://127.0.0.1:${port}/@fs${repoRoot}bench/sidebar/page.html`;
const browser = await chromium.launch({
  executablePath: chromiumPath(),
  headless: true,
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking'],
});

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))];
};

try {
  const opens = [];
  const commits = [];
  const withSort = [];
  let scrolling = [];
  let idle = [];
  let drawn = 0;
  for (let round = 0; round < ROUNDS; round++) {
    const context = await browser.newContext({ viewport: { width: 1200, height: 900 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(pageUrl);
    await page.waitForFunction(() => window.benchReady === true, null, { timeout: 120000 });
    const opened = await page.evaluate((count) => window.bench.open(count, false), ENTRIES);
    const context2 = await browser.newContext({ viewport: { width: 1200, height: 900 } });
    const page2 = await context2.newPage();
    await page2.goto(pageUrl);
    await page2.waitForFunction(() => window.benchReady === true, null, { timeout: 120000 });
    const collated = await page2.evaluate((count) => window.bench.open(count, true), ENTRIES);
    await context2.close();
    // The first round warms the code paths.
    if (round > 0)
      (opens.push(opened.firstLevel),
        withSort.push(collated.firstLevel),
        commits.push(opened.inPage));
    drawn = opened.drawnRows;
    if (round === ROUNDS - 1) {
      idle = await page.evaluate((frames) => window.bench.idle(frames), FRAMES);
      scrolling = await page.evaluate((frames) => window.bench.scroll(frames, 90), FRAMES);
    }
    await context.close();
    if (errors.length) throw new Error(errors.join('; '));
  }
  const frame = percentile(idle, 0.5);
  const dropped = scrolling.filter((interval) => interval > frame * 1.5).length;
  const f = (n) => n.toFixed(1).padStart(7);
  console.log(`file tree, one folder of ${ENTRIES} entries (${drawn} rows drawn at a time)`);
  console.log(
    `first level painted, median of ${opens.length}: ${f(percentile(opens, 0.5))} ms (target < 100 ms: ${percentile(opens, 0.5) < 100 ? 'met' : 'NOT met'})`,
  );
  console.log(`  of which until the rows were in the page: ${f(percentile(commits, 0.5))} ms`);
  console.log(
    `  with the desktop adapter's collation of the listing: ${f(percentile(withSort, 0.5))} ms (informative)`,
  );
  console.log(`idle frame interval p50 / max:        ${f(frame)} / ${f(Math.max(...idle))} ms`);
  console.log(
    `scrolling frame interval p50 / p95 / max: ${f(percentile(scrolling, 0.5))} / ${f(percentile(scrolling, 0.95))} / ${f(Math.max(...scrolling))} ms`,
  );
  console.log(
    `frames over 1.5x the idle interval while scrolling: ${dropped} of ${scrolling.length} (target 0: ${dropped === 0 ? 'met' : 'NOT met'})`,
  );
} finally {
  await browser.close();
  await server.close();
}
