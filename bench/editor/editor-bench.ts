// The long-document benchmark: generated bodies of 1.4, 5 and 20 MB (and one with definitions and
// CRLF line breaks) opened, parsed, jumped through, typed into and saved, in Debian's Chromium and
// in the real program window (WebKitGTK), each goal printed with its reference measured in the same
// run. The application's page hosts the benchmark script in both engines; the split-mode typing
// and the save drive the application itself.
//
// Environment: BENCH_SIZES (bytes, comma-separated), BENCH_DEFINITIONS (bytes of the body with
// definitions, 0 for none), BENCH_KEYS (keys per editor in Chromium), BENCH_WEBKIT_KEYS and
// BENCH_WEBKIT_KEYS_LARGE (in the program window, up to 5 MB and above), BENCH_ENGINES,
// BENCH_PARSE_LIMIT_MS, BENCH_TYPING_SECONDS (the longest one run of typing may take), and
// BENCH_CHROMIUM_MINUTES and BENCH_WEBKIT_MINUTES (each engine's budget).
import { existsSync, readdirSync } from 'node:fs';
import { test } from 'vitest';
import { zarvelBinary } from '../../e2e/desktop/harness';
import { pageBundle } from '../../e2e/desktop/page-bundle';
import type { BenchCase } from './bench-texts';
import { chromiumEngine, webkitEngine, type Engine, type EngineName } from './engines';
import { printDetails, printGoalTable, type EngineFigures } from './goals';
import { measureCase, type CasePlan } from './measure-case';
import { Budget, PageSteps } from './page-steps';

const env = (name: string, fallback: string) => process.env[name] ?? fallback;
const SIZES = env('BENCH_SIZES', '1400000,5000000,20000000').split(',').map(Number);
const DEFINITIONS = Number(env('BENCH_DEFINITIONS', '5000000'));
const ENGINES = env('BENCH_ENGINES', 'Chromium,WebKitGTK').split(',') as EngineName[];
const PARSE_LIMIT_MS = Number(env('BENCH_PARSE_LIMIT_MS', '30000'));
const TYPING_CAP_MS = Number(env('BENCH_TYPING_SECONDS', '30')) * 1000;
const BUDGET_MINUTES: Record<EngineName, number> = {
  Chromium: Number(env('BENCH_CHROMIUM_MINUTES', '5')),
  WebKitGTK: Number(env('BENCH_WEBKIT_MINUTES', '9')),
};

/** Keys typed per editor: the program window takes far longer per key in long documents. */
function keysFor(engine: EngineName, bytes: number): number {
  if (engine === 'Chromium') return Number(env('BENCH_KEYS', '40'));
  return Number(
    bytes > 6e6 ? env('BENCH_WEBKIT_KEYS_LARGE', '20') : env('BENCH_WEBKIT_KEYS', '20'),
  );
}

function plans(engine: EngineName): CasePlan[] {
  const largest = Math.max(...SIZES);
  // Typing is timed from 5 MB up (in the largest body alone when every body is smaller).
  const typed = (bytes: number) => bytes >= 5e6 || (bytes === largest && largest < 5e6);
  const cases: BenchCase[] = SIZES.map((bytes) => ({ variant: 'note', bytes }));
  if (DEFINITIONS > 0) {
    const at = cases.findIndex((c) => c.bytes > DEFINITIONS);
    cases.splice(at < 0 ? cases.length : at, 0, { variant: 'definitions', bytes: DEFINITIONS });
  }
  return cases.map((which) => ({
    which,
    keys: which.variant === 'note' && typed(which.bytes) ? keysFor(engine, which.bytes) : 0,
    largest: which.variant === 'note' && which.bytes === largest,
    parseLimitMs: PARSE_LIMIT_MS,
    typingCapMs: TYPING_CAP_MS,
  }));
}

/** How the program draws its pages on this machine: by the rule it follows itself (a graphics
 *  render node, unless ZARVEL_RENDERING says otherwise). */
function programDrawing(): string {
  const asked = process.env.ZARVEL_RENDERING;
  let node = false;
  try {
    node = readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));
  } catch {
    node = false;
  }
  const card = asked === 'gpu' || (asked !== 'cpu' && node);
  return card
    ? 'pages drawn through the graphics card'
    : `pages drawn on the processor (${asked === 'cpu' ? 'ZARVEL_RENDERING=cpu' : 'no graphics render node'})`;
}

async function measureEngine(
  name: EngineName,
  start: (script: string) => Promise<Engine>,
  script: string,
): Promise<EngineFigures> {
  const figures: EngineFigures = { engine: name, cases: [], page: null, failure: null };
  if (name === 'WebKitGTK') figures.drawing = programDrawing();
  const began = Date.now();
  let engine: Engine;
  try {
    engine = await start(script);
  } catch (error) {
    figures.failure = String(error instanceof Error ? error.message : error);
    return figures;
  }
  const budget = new Budget(BUDGET_MINUTES[name] * 60000);
  try {
    const probe = new PageSteps(await engine.blankPage(), engine, budget);
    figures.page = await probe.run('page', [], 20000);
    await probe.close();
    for (const plan of plans(name)) {
      const t0 = Date.now();
      const measured = await measureCase(engine, plan, budget);
      figures.cases.push(measured);
      console.log(
        `  ${name}: ${measured.label} measured in ${((Date.now() - t0) / 1000).toFixed(0)} s`,
      );
    }
  } catch (error) {
    figures.failure = String(error instanceof Error ? error.message : error);
  } finally {
    await engine.stop().catch(() => undefined);
  }
  console.log(`  ${name}: all figures in ${((Date.now() - began) / 1000).toFixed(0)} s`);
  return figures;
}

/** Hands the page the application's own parse worker script, from the built UI both engines serve. */
function parseWorkerPreamble(): string {
  const assets = new URL('../../ui/dist/assets/', import.meta.url);
  const found = existsSync(assets)
    ? readdirSync(assets).filter((f) => /^parse\.worker-.*\.js$/.test(f))
    : [];
  if (found.length !== 1)
    throw new Error(
      `expected one parse worker script in ui/dist/assets (make ui), found ${found.length}`,
    );
  return `window.editorBenchParseWorker = ${JSON.stringify(`/assets/${found[0]}`)};\n`;
}

test('long documents: every goal in Chromium and in the program window', async () => {
  const script =
    parseWorkerPreamble() + (await pageBundle(new URL('./page.ts', import.meta.url).pathname));
  const results: EngineFigures[] = [];
  for (const name of ENGINES) {
    if (name === 'Chromium') results.push(await measureEngine(name, chromiumEngine, script));
    else if (name === 'WebKitGTK') {
      const missing = !existsSync(zarvelBinary)
        ? `no host binary at ${zarvelBinary} (make host)`
        : !process.env.DISPLAY
          ? 'no display (bench/editor/run.sh starts Xvfb)'
          : null;
      results.push(
        missing
          ? { engine: name, cases: [], page: null, failure: missing }
          : await measureEngine(name, webkitEngine, script),
      );
    } else throw new Error(`unknown engine ${name}`);
  }
  console.log(
    '\neditor benchmark: times in ms from the start of each step to the paint that shows it',
  );
  for (const engine of results) printDetails(engine);
  printGoalTable(results);
  const broken = results.filter((r) => r.cases.length === 0);
  if (broken.length)
    throw new Error(
      `no figures from ${broken.map((r) => `${r.engine} (${r.failure})`).join(', ')}`,
    );
}, 1_800_000);
