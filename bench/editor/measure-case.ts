// One body measured in one engine: the rich editor, the bare CodeMirror reference, the source editor
// and the real application in edit and split mode. Every figure a step could not give stays NaN,
// with a note saying why.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { benchText, caseLabel, type BenchCase } from './bench-texts';
import type { Engine } from './engines';
import { Budget, PageSteps } from './page-steps';
import type { KeySample } from './page-probes';

export interface CasePlan {
  which: BenchCase;
  /** Keys typed in the middle of the text (0: no typing). */
  keys: number;
  /** The largest body: also source mode, saving and memory. */
  largest: boolean;
  parseLimitMs: number;
  /** Time one run of typing may take; the keys typed by then are the sample. */
  typingCapMs: number;
}

export interface CaseFigures {
  plan: CasePlan;
  label: string;
  /** Named figures in ms (memory in bytes); a missing one reads as NaN. */
  values: Record<string, number>;
  /** Rich editor alone, bare CodeMirror, split mode and edit mode in the application. */
  keys: Record<'rich' | 'plain' | 'split' | 'app', KeySample[]>;
  memoryWhat: string | null;
  /** How the longest task was found: 'longtask' entries or the largest gap between frames. */
  taskMethod: string | null;
  notes: string[];
}

const OPEN_LIMIT_MS = 90000;
const JUMP_LIMIT_MS = 15000;
/** How long the page is watched after a jump, while the parts around it are drawn. */
const JUMP_SETTLE_MS = 1500;
const KEY_LIMIT_MS = 15000;
const SHORT_MS = 20000;

// A NaN comes back from the program window as null (its answers are JSON).
const n = (value: number | null | undefined) => (value == null ? Number.NaN : value);

/** The keys of one typing run: words of seven `letter`s. */
const typedText = (count: number, letter = 'x') =>
  Array.from({ length: count }, (_, i) => (i % 8 === 7 ? ' ' : letter)).join('');

/** Runs `work`, keeping its figures; a failure becomes a note and leaves them NaN. */
async function attempt(figures: CaseFigures, what: string, work: () => Promise<void>) {
  try {
    await work();
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    figures.notes.push(`${what}: ${message.split('\n')[0]}`);
  }
}

/** Keys typed first and not counted: the first keys run code the engine has not compiled yet
 *  (JavaScriptCore takes a few more than V8), which is not what typing on costs. */
export const WARMUP_KEYS = 10;

/**
 * Types `WARMUP_KEYS` keys and then the keys, each once the one before has painted, for at most
 * `capMs` (a slow editor gets fewer keys, not a longer run); what was typed, and the samples of
 * the keys after the warm-up.
 */
async function typeCounted(
  steps: PageSteps,
  typed: string,
  capMs: number,
): Promise<{ landed: string; samples: KeySample[] }> {
  const all = typedText(WARMUP_KEYS, typed[0]) + typed;
  const samples = await typeKeys(steps, all, capMs);
  return { landed: all.slice(0, samples.length), samples: samples.slice(WARMUP_KEYS) };
}

/**
 * Types the keys, each once the one before has painted, for at most `capMs` (a slow editor gets
 * fewer keys, not a longer run); the samples of the keys typed.
 */
async function typeKeys(steps: PageSteps, typed: string, capMs: number): Promise<KeySample[]> {
  await steps.run('takeKeys', [], SHORT_MS);
  const started = Date.now();
  let count = 0;
  while (count < typed.length && Date.now() - started < capMs) {
    await steps.press(typed[count]);
    count++;
    const painted = await steps.run<boolean>(
      'waitKeys',
      [count, KEY_LIMIT_MS],
      KEY_LIMIT_MS + 5000,
    );
    if (!painted) throw new Error(`key ${count} was not painted within ${KEY_LIMIT_MS} ms`);
  }
  return steps.run<KeySample[]>('takeKeys', [], SHORT_MS);
}

export async function measureCase(
  engine: Engine,
  plan: CasePlan,
  budget: Budget,
): Promise<CaseFigures> {
  const figures: CaseFigures = {
    plan,
    label: caseLabel(plan.which),
    values: {},
    keys: { rich: [], plain: [], split: [], app: [] },
    memoryWhat: null,
    taskMethod: null,
    notes: [],
  };
  const v = figures.values;
  const { which } = plan;
  const typed = typedText(plan.keys);

  let steps: PageSteps | null = null;
  await attempt(figures, 'editors', async () => {
    steps = new PageSteps(await engine.blankPage(), engine, budget);
  });
  if (steps) {
    const s: PageSteps = steps;
    figures.memoryWhat = s.runner.memory?.what ?? null;
    try {
      await attempt(figures, 'page', async () => {
        const info = await s.long<{ chars: number; bytes: number }>('prepare', [which], 60000);
        v.chars = info.chars;
        v.bytes = info.bytes;
      });

      await attempt(figures, 'CodeMirror: open', async () => {
        await s.runner.memory?.collect();
        v.plainMemoryBefore = (await s.runner.memory?.sample()) ?? Number.NaN;
        const memory = s.watchMemory(engine.pollMs);
        try {
          const opened = await s.long<{
            firstPaint: number;
            editable: boolean;
            longestTask: number;
          }>('openPlain', [1000], OPEN_LIMIT_MS);
          v.plainFirstPaint = opened.firstPaint;
          v.plainLongestTask = opened.longestTask;
          if (!opened.editable)
            figures.notes.push('CodeMirror: not editable and focused at its first paint');
        } finally {
          v.plainPeakMemory = await memory.stop();
        }
      });

      if (plan.keys > 0)
        await attempt(figures, 'CodeMirror: typing', async () => {
          await s.run('focusMiddle', [], SHORT_MS);
          const { landed, samples } = await typeCounted(s, typed, plan.typingCapMs);
          figures.keys.plain = samples;
          if (!(await s.run<boolean>('holdsTyped', [landed], SHORT_MS)))
            figures.notes.push('CodeMirror: the typed keys are not in the line with the caret');
        });

      if (plan.largest)
        await attempt(figures, 'CodeMirror: its text as one string', async () => {
          v.plainText = await s.run<number>('plainText', [], SHORT_MS);
        });

      await attempt(figures, 'rich editor: open and background parsing', async () => {
        await s.run('close', [], SHORT_MS);
        await s.runner.memory?.collect();
        v.richMemoryBefore = (await s.runner.memory?.sample()) ?? Number.NaN;
        const memory = s.watchMemory(engine.pollMs);
        try {
          const opened = await s.long<Record<string, number | boolean>>(
            'openRich',
            [plan.parseLimitMs],
            OPEN_LIMIT_MS,
          );
          v.richFirstPaint = opened.firstPaint as number;
          v.richBuild = opened.build as number;
          v.nodes = opened.nodes as number;
          v.pendingAtPaint = opened.pendingAtPaint as number;
          if (!opened.editable)
            figures.notes.push('rich editor: not editable and focused at its first paint');
          const status = await waitParsed(s, plan.parseLimitMs);
          v.allParsed = status.allParsed;
          v.pendingLeft = status.pending;
          v.richLongestTask = status.longestTask;
          figures.taskMethod = status.method;
          if (status.inWorkers === 0)
            figures.notes.push(
              `rich editor: no part was parsed in a worker (${status.onPage} on the page)`,
            );
          if (!Number.isFinite(status.allParsed)) {
            // Still parsing when the watch ended: the figure is more than the watch lasted.
            if (status.pending > 0) v.parseWatched = plan.parseLimitMs;
            figures.notes.push(
              `rich editor: ${status.pending} placeholders still pending after ${plan.parseLimitMs / 1000} s`,
            );
          }
        } finally {
          v.richPeakMemory = await memory.stop();
        }
        // Once everything is parsed the parse workers are ended, and their heaps given back.
        await s.runner.memory?.collect();
        v.richMemoryParsed = (await s.runner.memory?.sample()) ?? Number.NaN;
      });

      if (plan.keys > 0)
        await attempt(figures, 'rich editor: typing', async () => {
          await s.run('focusMiddle', [], SHORT_MS);
          const { landed, samples } = await typeCounted(s, typed, plan.typingCapMs);
          figures.keys.rich = samples;
          if (!(await s.run<boolean>('holdsTyped', [landed], SHORT_MS)))
            figures.notes.push(
              'rich editor: the typed keys are not in the paragraph with the caret',
            );
        });

      await attempt(figures, 'rich editor: jumps after the first screen', async () => {
        await s.run('close', [], SHORT_MS);
        await s.runner.memory?.collect();
        const jumped = await s.long<{
          firstPaint: number;
          middle: { wait: number };
          end: { wait: number };
          longestTask: number;
        }>(
          'openRichAndJump',
          [JUMP_LIMIT_MS, JUMP_SETTLE_MS],
          OPEN_LIMIT_MS + 3 * JUMP_LIMIT_MS + 2 * JUMP_SETTLE_MS,
        );
        v.jumpOpen = jumped.firstPaint;
        v.jumpMiddle = jumped.middle.wait;
        v.jumpEnd = jumped.end.wait;
        v.jumpLongestTask = jumped.longestTask;
      });

      // In the editor the jumps left open: the edit is the only one it has had.
      if (plan.largest)
        await attempt(figures, 'rich editor: serialising after an edit', async () => {
          const saved = await s.long<{
            serialise: number;
            replacedChars: number;
            keptEdit: boolean;
          }>('serialiseAfterEdit', [], 60000);
          v.serialise = saved.serialise;
          v.serialiseReplaced = saved.replacedChars;
          if (!saved.keptEdit) figures.notes.push('serialising: the edit is missing from the text');
        });

      if (plan.largest) {
        await attempt(figures, 'source editor: open', async () => {
          await s.run('close', [], SHORT_MS);
          const opened = await s.long<{ editable: number; focused: boolean }>(
            'openSource',
            [],
            OPEN_LIMIT_MS,
          );
          v.sourceEditable = opened.editable;
          if (!opened.focused) figures.notes.push('source editor: not focused at its first paint');
        });
      }
      await s.run('close', [], SHORT_MS).catch(() => undefined);
    } finally {
      await s.close().catch(() => undefined);
    }
  }

  if (plan.keys > 0 && which.variant === 'note') await measureApp(engine, plan, budget, figures);
  return figures;
}

async function waitParsed(s: PageSteps, limitMs: number) {
  type Status = {
    done: boolean;
    allParsed: number;
    pending: number;
    longestTask: number;
    method: string;
    inWorkers: number;
    onPage: number;
  };
  const deadline = Date.now() + limitMs + 30000;
  for (;;) {
    const status = await s.run<Status | null>('parseStatus', [], SHORT_MS);
    if (status?.done) return status;
    if (Date.now() > deadline) throw new Error('the page stopped following the parsing');
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

/** Runs `work` in the real application with the body as its document, in a session of its own. */
async function inApplication(
  engine: Engine,
  plan: CasePlan,
  budget: Budget,
  figures: CaseFigures,
  what: string,
  work: (s: PageSteps, file: string, folder: string) => Promise<void>,
) {
  const folder = mkdtempSync(join(tmpdir(), 'zarvel-editor-bench-'));
  const file = engine.name === 'Chromium' ? 'editor-bench.md' : join(folder, 'editor-bench.md');
  try {
    let steps: PageSteps | null = null;
    await attempt(figures, `application (${what}): open`, async () => {
      steps = new PageSteps(await engine.appWith(file, plan.which), engine, budget);
    });
    if (!steps) return;
    const s: PageSteps = steps;
    try {
      await attempt(figures, `application (${what})`, async () => {
        await s.long('app.shown', [file, OPEN_LIMIT_MS], OPEN_LIMIT_MS + 5000);
        await work(s, file, folder);
      });
    } finally {
      await s.close().catch(() => undefined);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/**
 * The real application with the body as its document: keys typed into the rich pane in the middle
 * of the document in edit mode (the rich editor alone, as the application shows it) and, in another
 * session, in split mode; with the largest body, the split session then saves (an edit of one
 * paragraph).
 */
async function measureApp(engine: Engine, plan: CasePlan, budget: Budget, figures: CaseFigures) {
  const v = figures.values;
  await inApplication(engine, plan, budget, figures, 'edit mode', async (s) => {
    const typed = typedText(plan.keys, 'y');
    await s.long('app.caretInMiddle', [60000], 65000);
    const { landed, samples } = await typeCounted(s, typed, plan.typingCapMs);
    figures.keys.app = samples;
    if (!(await s.run<boolean>('app.typedInRich', [landed], SHORT_MS)))
      figures.notes.push('edit mode: the typed keys are not in the rich editor');
  });
  await inApplication(engine, plan, budget, figures, 'split mode', async (s, file, folder) => {
    await s.long('app.enterSplit', [OPEN_LIMIT_MS], OPEN_LIMIT_MS + 5000);
    await s.long('app.caretInMiddle', [60000], 65000);
    const { landed: typed, samples } = await typeCounted(s, typedText(plan.keys), plan.typingCapMs);
    figures.keys.split = samples;
    if (!(await s.run<boolean>('app.typedInRich', [typed], SHORT_MS)))
      figures.notes.push('split: the typed keys are not in the rich editor');
    v.splitSourceAfter = await s.long<number>('app.sourceHas', [typed, 30000], 35000);
    if (!Number.isFinite(n(v.splitSourceAfter)))
      figures.notes.push('split: the typed keys never reached the source pane');
    // The browser fallback's store is no disk: only the program window saves for real.
    if (!plan.largest || engine.name !== 'WebKitGTK' || typed.length === 0) return;
    const saved = await s.long<{
      ok: boolean;
      total: number;
      serialise: number;
      write: number;
      rest: number;
    }>('app.save', [], 120000);
    v.saveTotal = saved.total;
    v.saveSerialise = saved.serialise;
    v.saveWrite = saved.write;
    v.saveRest = saved.rest;
    if (!saved.ok) figures.notes.push('save: the document is not clean after the save');
    const original = benchText(plan.which);
    const written = readFileSync(file, 'utf8');
    if (written.length !== original.length + typed.length || !written.includes(typed))
      figures.notes.push(
        `save: the file holds ${written.length} characters, expected ${original.length + typed.length} with the typed keys`,
      );
    v.hostWrite = await s.long<number>(
      'app.hostWrite',
      [join(folder, 'editor-bench-copy.md'), plan.which],
      120000,
    );
  });
}
