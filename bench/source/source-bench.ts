// Figures for the source editor on a 20 MB body: time until it can be typed
// into, and keystroke latency (key-down to the paint that shows the key) for
// keys typed in the middle of the text; in Debian's Chromium and in the real
// program's window (WebKitGTK, driven through WebKitWebDriver). A bare
// CodeMirror view with Markdown over the same text is the reference.
import { existsSync } from 'node:fs';
import { test } from 'vitest';
import type { Page } from 'playwright-core';
import { launchBrowser, repoRoot, startDevServer } from '../../e2e/browser/harness';
import { Driver, zarvelBinary, type Session } from '../../e2e/desktop/harness';
import { keyActions, pageBundle } from '../../e2e/desktop/page-bundle';

const BYTES = Number(process.env.BENCH_SOURCE_BYTES ?? 20_000_000);
const KEYS = Number(process.env.BENCH_KEYS ?? 40);
const TARGET_EDITABLE_MS = 1000;
const TARGET_KEY_MS = 16;

interface Opened {
  bytes: number;
  lines: number;
  build: number;
  editable: number;
  focused: boolean;
}

interface KeySample {
  toPaint: number;
  toWork: number;
  /** Time inside the editor: its update and its measuring pass. */
  editor: number;
}

interface Figures {
  opened: Opened;
  keys: KeySample[];
  typedInMiddle: boolean;
}

/** One engine's way of running the benchmark page. */
interface Runner {
  name: string;
  evaluate<T>(expression: string): Promise<T>;
  press(key: string): Promise<void>;
}

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))] ?? NaN;
};

async function waitUntil(check: () => Promise<boolean>, what: string, limitMs = 10000) {
  const deadline = Date.now() + limitMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out: ${what}`);
    await new Promise((resolve) => setImmediate(resolve));
  }
}

async function measure(runner: Runner, kind: 'source' | 'plain', bytes = BYTES): Promise<Figures> {
  const opened = await runner.evaluate<Opened>(`window.sourceBench.open(${bytes}, '${kind}')`);
  if (!opened.focused) throw new Error(`${runner.name} ${kind}: the editor did not take the focus`);
  await runner.evaluate('window.sourceBench.takeSamples()');
  for (let i = 0; i < KEYS; i++) {
    await runner.press(i % 8 === 7 ? ' ' : 'x');
    // Each key is timed alone: the next one goes once this one has painted.
    await waitUntil(
      async () => (await runner.evaluate<number>('window.sourceBench.sampleCount()')) > i,
      `${runner.name}: key ${i + 1} painted`,
    );
  }
  const keys = await runner.evaluate<KeySample[]>('window.sourceBench.takeSamples()');
  const check = await runner.evaluate<{ inLine: boolean }>(
    `window.sourceBench.typedCheck('xxxxxxx x')`,
  );
  await runner.evaluate('window.sourceBench.close()');
  return { opened, keys, typedInMiddle: check.inLine };
}

function report(runner: string, figures: { source: Figures; plain: Figures; small: Figures }) {
  const f = (n: number) => n.toFixed(1).padStart(6);
  const spread = (values: number[]) =>
    `${f(percentile(values, 0.5))} /${f(percentile(values, 0.95))}`;
  const line = (name: string, r: Figures) =>
    `  ${name.padEnd(22)} ${(r.opened.bytes / 1e6).toFixed(1).padStart(5)} MB  editable ${f(r.opened.editable)} ms (view ${f(r.opened.build)})  editor work p50/p95 ${spread(r.keys.map((k) => k.editor))} ms  key→work ${spread(r.keys.map((k) => k.toWork))} ms  key→paint p50/p95 ${spread(r.keys.map((k) => k.toPaint))} ms${r.typedInMiddle ? '' : '  (keys did not land in the middle line!)'}`;
  console.log(`source editor benchmark, ${runner}: ${KEYS} keys typed in the middle line`);
  console.log(line('source editor', figures.source));
  console.log(line('bare CodeMirror', figures.plain));
  console.log(line('source editor, 10 kB', figures.small));
  const work = (r: Figures) =>
    percentile(
      r.keys.map((k) => k.editor),
      0.5,
    );
  const paint = (r: Figures) =>
    percentile(
      r.keys.map((k) => k.toPaint),
      0.5,
    );
  console.log(
    `  ratios: 20 MB source / bare CodeMirror: editable ×${(figures.source.opened.editable / figures.plain.opened.editable).toFixed(2)}, editor work ×${(work(figures.source) / Math.max(0.1, work(figures.plain))).toFixed(2)}; key→paint 20 MB / 10 kB (frame pipeline floor) ×${(paint(figures.source) / Math.max(0.1, paint(figures.small))).toFixed(2)}`,
  );
  const keyP95 = percentile(
    figures.source.keys.map((k) => k.editor),
    0.95,
  );
  console.log(
    `  targets: editable < ${TARGET_EDITABLE_MS} ms ${figures.source.opened.editable < TARGET_EDITABLE_MS ? 'met' : 'MISSED'}; editor work per key p95 < ${TARGET_KEY_MS} ms ${keyP95 < TARGET_KEY_MS ? 'met' : 'MISSED'}`,
  );
}

async function measureAll(runner: Runner) {
  const source = await measure(runner, 'source');
  const plain = await measure(runner, 'plain');
  const small = await measure(runner, 'source', 10_000);
  return { source, plain, small };
}

async function inChromium() {
  const [browser, server] = await Promise.all([launchBrowser(), startDevServer()]);
  try {
    const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
    const page: Page = await context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${server.url}/@fs${repoRoot}bench/source/page.html`);
    await page.waitForFunction(() => (window as any).sourceBenchReady === true, null, {
      timeout: 120000,
    });
    const runner: Runner = {
      name: 'Chromium',
      evaluate: (expression) => page.evaluate(expression),
      press: (key) => page.keyboard.press(key === ' ' ? 'Space' : key),
    };
    const figures = await measureAll(runner);
    if (errors.length) throw new Error(`page errors: ${errors.join('; ')}`);
    report('Chromium', figures);
  } finally {
    await browser.close();
    await server.close();
  }
}

async function inProgramWindow() {
  if (!existsSync(zarvelBinary)) throw new Error(`no host binary at ${zarvelBinary}: make host`);
  if (!process.env.DISPLAY)
    throw new Error('no display: run under xvfb-run (bench/source/run.sh does)');
  const script = await pageBundle(new URL('./page.ts', import.meta.url).pathname);
  const driver = await Driver.start();
  let session: Session | null = null;
  try {
    session = await driver.session();
    const s = session;
    await s.execute(`${script}; return true;`);
    const runner: Runner = {
      name: 'WebKitGTK',
      evaluate: (expression) => s.evaluate(`return await (${expression});`),
      press: async (key) => {
        await driver.request('POST', `/session/${s.id}/actions`, { actions: keyActions(key) });
      },
    };
    const figures = await measureAll(runner);
    report('the program window (WebKitGTK)', figures);
  } finally {
    await session?.close();
    await driver.stop();
  }
}

test('source editor: 20 MB body, time to editable and keystroke latency', async () => {
  await inChromium();
  await inProgramWindow();
});
