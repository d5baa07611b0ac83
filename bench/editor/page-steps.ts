// Calls the benchmark page's steps from Node with a time limit each, so that one step that hangs
// costs its own figures only: the page it hung in is given up, and the engine's time budget bounds
// the whole run.
import type { Engine, MemoryGauge, Runner } from './engines';

export class StepTimeout extends Error {}

function withLimit<T>(promise: Promise<T>, limitMs: number, what: string): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const expired = new Promise<never>((_, reject) => {
    timer = setTimeout(
      () => reject(new StepTimeout(`${what}: no result within ${limitMs} ms`)),
      limitMs,
    );
  });
  return Promise.race([promise, expired]).finally(() => clearTimeout(timer));
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

type Outcome<T> = { done: false } | { done: true; value: T } | { done: true; error: string };

/** An engine's time budget: every step's limit is cut to what is left of it. */
export class Budget {
  private readonly deadline: number;
  constructor(ms: number) {
    this.deadline = Date.now() + ms;
  }
  left(): number {
    return this.deadline - Date.now();
  }
  limit(ms: number, what: string): number {
    const left = this.left();
    if (left <= 0) throw new StepTimeout(`${what}: skipped, the engine's time budget is spent`);
    return Math.min(ms, left);
  }
}

export class PageSteps {
  /** Why the page is given up, once a step hung in it. */
  private givenUp: string | null = null;

  constructor(
    readonly runner: Runner,
    private readonly engine: Engine,
    private readonly budget: Budget,
  ) {}

  private guard<T>(what: string, limitMs: number, work: (until: number) => Promise<T>): Promise<T> {
    if (this.givenUp) return Promise.reject(new StepTimeout(`${what}: skipped (${this.givenUp})`));
    const limit = this.budget.limit(limitMs, what);
    return withLimit(work(Date.now() + limit), limit, what).catch((error) => {
      if (error instanceof StepTimeout) this.givenUp = `${what} hung`;
      throw error;
    });
  }

  /** A short step, awaited by the automation call itself. */
  run<T>(name: string, args: unknown[], limitMs: number): Promise<T> {
    const call = `window.editorBench.run(${[name, ...args].map((a) => JSON.stringify(a)).join(', ')})`;
    return this.guard(name, limitMs, () => this.runner.evaluate<T>(call));
  }

  /** A long step: started, then its result asked for until it is there. */
  long<T>(name: string, args: unknown[], limitMs: number): Promise<T> {
    return this.guard(name, limitMs, async (until) => {
      const id = await this.runner.evaluate<number>(
        `window.editorBench.start(${[name, ...args].map((a) => JSON.stringify(a)).join(', ')})`,
      );
      while (Date.now() < until) {
        await sleep(this.engine.pollMs);
        let outcome: Outcome<T>;
        try {
          outcome = await this.runner.evaluate<Outcome<T>>(`window.editorBench.result(${id})`);
        } catch (error) {
          // A page busy with one long task answers nothing until it ends: ask again.
          if (Date.now() < until) continue;
          throw error;
        }
        if (!outcome.done) continue;
        if ('error' in outcome) throw new Error(`${name}: ${outcome.error}`);
        return outcome.value;
      }
      throw new StepTimeout(`${name}: no result in time`);
    });
  }

  press(key: string): Promise<void> {
    return this.guard(`key ${JSON.stringify(key)}`, 30000, () => this.runner.press(key));
  }

  /** Follows a memory figure from now until `stop()`, which gives its peak (NaN without a gauge). */
  watchMemory(everyMs: number): { stop(): Promise<number> } {
    const gauge: MemoryGauge | null = this.runner.memory;
    if (!gauge) return { stop: async () => Number.NaN };
    let peak = 0;
    let running = true;
    const loop = (async () => {
      while (running) {
        try {
          peak = Math.max(peak, await gauge.sample());
        } catch {
          return;
        }
        await sleep(everyMs);
      }
    })();
    return {
      stop: async () => {
        running = false;
        await loop;
        return peak || Number.NaN;
      },
    };
  }

  close(): Promise<void> {
    return this.runner.close();
  }
}
