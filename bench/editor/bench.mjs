// Opens generated bodies in the rich editor and in a plain CodeMirror editor
// in headless Chromium and prints opening time, first paint, keystroke
// latency and JS heap for both, side by side.
import { createRequire } from 'node:module';
import { existsSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';

const repoRoot = fileURLToPath(new URL('../../', import.meta.url));
const uiRoot = `${repoRoot}ui/`;
const require = createRequire(`${uiRoot}package.json`);
const { chromium } = require('playwright-core');
const { createServer } = await import(pathToFileURL(require.resolve('vite')).href);

const SIZES = (process.env.BENCH_SIZES ?? '1400000,5000000,20000000').split(',').map(Number);
const KEYSTROKES = Number(process.env.BENCH_KEYS ?? 60);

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
  // A cache of its own: other dev servers over ui/ must not re-optimise under this one.
  cacheDir: `${(await import('node:os')).tmpdir()}/zarvel-bench-editor-vite`,
  optimizeDeps: { entries: [`${repoRoot}bench/editor/page.ts`, `${uiRoot}src/editor/index.ts`] },
  server: { host: '127.0.0.1', port: 0, hmr: false, fs: { allow: [repoRoot] } },
});
await server.listen();
const { port } = server.httpServer.address();
const pageUrl = `http://127.0.0.1:${port}/@fs${repoRoot}bench/editor/page.html`;

const browser = await chromium.launch({
  executablePath: chromiumPath(),
  headless: true,
  args: [
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--enable-precise-memory-info',
  ],
});

const spread = (values) => ({ p50: percentile(values, 0.5), p95: percentile(values, 0.95) });
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))];
};

async function measure(kind, bytes) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource'))
      errors.push(m.text());
  });
  await page.goto(pageUrl);
  await page
    .waitForFunction(() => window.benchReady === true, null, { timeout: 120000 })
    .catch((e) => {
      throw new Error(`benchmark page did not load: ${errors.join('; ') || e.message}`);
    });
  const cdp = await context.newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const before = await cdp.send('Runtime.getHeapUsage');
  const opened = await page.evaluate(({ kind, bytes }) => window.bench.open(kind, bytes), {
    kind,
    bytes,
  });
  await cdp.send('HeapProfiler.collectGarbage');
  const after = await cdp.send('Runtime.getHeapUsage');
  await page.evaluate(() => window.bench.focusMiddle());
  await page.waitForTimeout(300);
  await page.evaluate(() => window.bench.takeSamples());
  for (let i = 0; i < KEYSTROKES; i++) {
    await page.keyboard.type(i % 10 === 9 ? ' ' : 'x');
    await page.waitForTimeout(20);
  }
  await page.waitForTimeout(200);
  const samples = await page.evaluate(() => window.bench.takeSamples());
  // Re-parsing the whole text to split the opening time is left out for the largest documents.
  const profile =
    kind === 'rich' && bytes <= 5e6 ? await page.evaluate(() => window.bench.measures()) : null;
  const save = kind === 'rich' ? await page.evaluate(() => window.bench.saveAfterEdit()) : null;
  await context.close();
  if (errors.length) throw new Error(`${kind} ${bytes}: ${errors.join('; ')}`);
  return {
    ...opened,
    heapMB: (after.usedSize - before.usedSize) / 1048576,
    keyPaint: spread(samples.map((s) => s.toPaint)),
    keyWork: spread(samples.map((s) => s.toLayout)),
    samples: samples.length,
    profile,
    save,
  };
}

const f = (n) => (n >= 100 ? n.toFixed(0) : n.toFixed(1)).padStart(7);
console.log(
  'editor benchmark: times in ms, heap in MB; ratio = rich / CodeMirror on the same text',
);
console.log(
  'size      blocks  editor      open   1stPaint  key→paint p50/p95   key→work p50/p95    heap',
);
const results = [];
try {
  for (const bytes of SIZES) {
    const rich = await measure('rich', bytes);
    const cm = await measure('codemirror', bytes);
    results.push({ bytes, rich, cm });
    for (const [name, r] of [
      ['rich', rich],
      ['codemirror', cm],
    ]) {
      console.log(
        `${(bytes / 1e6).toFixed(1).padStart(4)} MB ${String(rich.blocks).padStart(7)}  ${name.padEnd(10)} ${f(r.open)}  ${f(r.firstPaint)}    ${f(r.keyPaint.p50)} / ${f(r.keyPaint.p95)}    ${f(r.keyWork.p50)} / ${f(r.keyWork.p95)}  ${f(r.heapMB)}`,
      );
    }
    console.log(
      `        ratio rich/CodeMirror: open ×${(rich.open / cm.open).toFixed(1)}, key→work p50 ×${(rich.keyWork.p50 / Math.max(0.1, cm.keyWork.p50)).toFixed(1)}, heap ×${(rich.heapMB / Math.max(0.1, cm.heapMB)).toFixed(1)}`,
    );
    if (rich.profile) {
      const p = rich.profile;
      console.log(
        `        rich opening: parse ${f(p.parse)}  document ${f(p.document)}  view ${f(p.view)}  layout+paint ${f(rich.open - p.total)}`,
      );
    }
  }
  printTargets(results);
} finally {
  await browser.close();
  await server.close();
}

// Every goal for long documents with its measured value, its reference and the ratio (Chromium).
function printTargets(results) {
  const wholeLimit = (bytes) => (bytes <= 1.5e6 ? 1000 : bytes <= 5.5e6 ? 1500 : 3000);
  const rows = [];
  for (const { bytes, rich, cm } of results) {
    const mb = `${(bytes / 1e6).toFixed(1)} MB`;
    rows.push([`open to painted first screen, ${mb}`, rich.firstPaint, cm.firstPaint, 500]);
    rows.push([`whole document parsed, ${mb}`, rich.allParsed, cm.open, wholeLimit(bytes)]);
    if (bytes >= 5e6) {
      rows.push([`key→paint p50, ${mb}`, rich.keyPaint.p50, cm.keyPaint.p50, 16]);
      rows.push([`key→paint p95, ${mb}`, rich.keyPaint.p95, cm.keyPaint.p95, 33]);
    }
    rows.push([`longest task while opening and parsing, ${mb}`, rich.longestTask, null, 100]);
    if (bytes >= 2e7) {
      rows.push([`serialise after a one-paragraph edit, ${mb}`, rich.save, null, 300]);
      rows.push([`JS heap after opening (MB), ${mb}`, rich.heapMB, cm.heapMB, 1024]);
    }
  }
  console.log('\nlong-document goals (Chromium): measured, goal, reference (CodeMirror), ratio');
  for (const [name, value, reference, goal] of rows) {
    const ratio = reference ? `×${(value / Math.max(0.1, reference)).toFixed(1)}` : '—';
    const met = Number.isFinite(value) && value < goal ? 'met' : 'NOT met';
    console.log(
      `  ${name.padEnd(52)} ${f(value)}  < ${String(goal).padStart(5)}  ref ${reference == null ? '      —' : f(reference)}  ${ratio.padStart(6)}  ${met}`,
    );
  }
  console.log('  WebKitGTK column: not measured by this benchmark yet.');
}
