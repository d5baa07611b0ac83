// The editor benchmark's page module, built as one classic script and run inside the application's
// page in both engines. Each step starts with `start(name, ...args)` and is collected with
// `result(id)`: no call through the automation channel waits for a long step. Short ones (a key's
// paint) are awaited directly with `run(name, ...args)`.
import * as app from './page-app';
import * as editors from './page-editors';
import { KeyTimer } from './page-probes';

const keys = new KeyTimer();
keys.install();

const steps: Record<string, (...args: never[]) => unknown> = {
  ...editors,
  waitKeys: (count: number, limitMs: number) => keys.waitFor(count, limitMs),
  takeKeys: () => keys.take(),
  page: () => ({
    width: window.innerWidth,
    height: window.innerHeight,
    idleCallbacks: typeof window.requestIdleCallback === 'function',
  }),
  ...Object.fromEntries(Object.entries(app).map(([name, step]) => [`app.${name}`, step])),
};

type Outcome = { done: false } | { done: true; value: unknown } | { done: true; error: string };
const outcomes = new Map<number, Outcome>();
let next = 1;

function start(name: string, ...args: unknown[]): number {
  const id = next++;
  const step = steps[name] as ((...args: unknown[]) => unknown) | undefined;
  outcomes.set(id, { done: false });
  // In a task of its own: the automation call that started it has its answer before the step runs.
  new Promise<void>((resolve) => setTimeout(resolve, 0))
    .then(() => {
      if (!step) throw new Error(`no step ${name}`);
      return step(...args);
    })
    .then(
      (value) => outcomes.set(id, { done: true, value }),
      (error) => outcomes.set(id, { done: true, error: describe(error) }),
    );
  return id;
}

// The message first: a stack's first line in WebKit names only the (minified) function.
const describe = (error: unknown) =>
  error instanceof Error ? `${error.message}\n${error.stack ?? ''}` : String(error);

function result(id: number): Outcome {
  const outcome = outcomes.get(id) ?? { done: true, error: `no step ${id}` };
  if (outcome.done) outcomes.delete(id);
  return outcome;
}

/** A short step awaited by the automation call itself. */
function run(name: string, ...args: unknown[]): Promise<unknown> {
  const step = steps[name] as ((...args: unknown[]) => unknown) | undefined;
  if (!step) return Promise.reject(new Error(`no step ${name}`));
  return Promise.resolve().then(() => step(...args));
}

Object.assign(window, { editorBench: { start, result, run } });
