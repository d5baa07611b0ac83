// Parsing with a deadline. The parser is super-linear on some inputs (deeply nested lists with blank lines,
// long runs of unmatched emphasis or brackets), so opening a document parses in a worker that is ended
// when the deadline passes; the document then opens as source text instead of freezing the window.
import type { Node as PMNode } from 'prosemirror-model';
import type { Root } from 'mdast';
import { baselineFromTree } from './baseline';
import { postProcessTree } from './parse';
import type { Baseline } from './types';

/** The two ends of a parse worker: wait until it is ready, send a body, get one reply, end it. */
export interface ParseWorker {
  post(body: string): void;
  onMessage(handler: (message: WorkerMessage) => void, onFailure: (message: string) => void): void;
  terminate(): void;
}

export type WorkerReply = { ok: true; tree: Root } | { ok: false; message: string };
/** A worker says `ready` once its code has loaded, then answers one body with a reply. */
export type WorkerMessage = { ready: true } | WorkerReply;

/**
 * A worker's message as it is sent: the tree as JSON text. One string crosses to the page far more
 * cheaply than the many objects of a tree, and the page reads it only when it uses the tree (long
 * documents get many trees ahead of need, while the user may be typing).
 */
export type WireMessage =
  { ready: true } | { ok: true; json: string } | { ok: false; message: string };

/** The message a worker sent, its tree read from the JSON text when first asked for. */
export function fromWire(message: WireMessage): WorkerMessage {
  if (!('json' in message)) return message;
  const json = message.json;
  let tree: Root | undefined;
  return {
    ok: true,
    get tree() {
      return (tree ??= JSON.parse(json) as Root);
    },
  };
}

export type GuardedParseResult =
  | { ok: true; tree: Root; elapsedMs: number }
  | { ok: false; reason: 'timeout' | 'error' | 'unavailable'; message: string; elapsedMs: number };

export interface GuardedParseOptions {
  /** Makes the worker; defaults to a module Web Worker of this page. */
  createWorker?: () => ParseWorker;
  /** Time allowed, in milliseconds; defaults to `parseDeadline` of the body's length. */
  deadlineMs?: number;
  /** Time the worker may take to become ready; defaults to `WORKER_START_LIMIT_MS`. */
  startLimitMs?: number;
}

/** Base time allowed for any parse. */
export const PARSE_DEADLINE_BASE_MS = 2000;
/** Extra time allowed per KiB of text (ordinary text parses at well under 1 ms per KiB). */
export const PARSE_DEADLINE_PER_KIB_MS = 4;

/**
 * Time a worker may take to load its code. Loading is not parsing: on a busy
 * machine it can take a while, and counting it against the parse deadline
 * would turn ordinary documents away.
 */
export const WORKER_START_LIMIT_MS = 15000;

/** The time a parse of `length` characters is allowed before it is given up. */
export function parseDeadline(length: number): number {
  return PARSE_DEADLINE_BASE_MS + Math.ceil(length / 1024) * PARSE_DEADLINE_PER_KIB_MS;
}

/** A parse worker as a module Web Worker of this page (bundled with the page's build). */
export function moduleParseWorker(): ParseWorker {
  // Written out in full: the build finds the worker's entry by this very form.
  return asParseWorker(
    new Worker(new URL('./parse.worker.ts', import.meta.url), { type: 'module' }),
  );
}

/** A parse worker from the worker script at `url`, as the page's build emits it. */
export function parseWorkerAt(url: string): ParseWorker {
  return asParseWorker(new Worker(url, { type: 'module' }));
}

function asParseWorker(worker: Worker): ParseWorker {
  return {
    post: (body) => worker.postMessage({ body }),
    onMessage(handler, onFailure) {
      worker.onmessage = (event: MessageEvent<WireMessage>) => handler(fromWire(event.data));
      worker.onerror = (event) => {
        event.preventDefault();
        onFailure(event.message || 'worker error');
      };
      worker.onmessageerror = () => onFailure('unreadable worker reply');
    },
    terminate: () => worker.terminate(),
  };
}

const now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

/**
 * Parses `body` into the libraries' tree in a worker; gives up (ending the
 * worker) when the parse outlasts its deadline, counted from when the worker
 * is ready. `elapsedMs` is the parse's time, or the wait for a worker that
 * never became ready.
 */
export function guardedParse(
  body: string,
  options: GuardedParseOptions = {},
): Promise<GuardedParseResult> {
  let started = now();
  const elapsed = () => now() - started;
  let worker: ParseWorker;
  try {
    if (!options.createWorker && typeof Worker === 'undefined')
      throw new Error('no Worker in this context');
    worker = (options.createWorker ?? moduleParseWorker)();
  } catch (error) {
    return Promise.resolve({
      ok: false,
      reason: 'unavailable',
      message: String(error),
      elapsedMs: elapsed(),
    });
  }
  const deadline = options.deadlineMs ?? parseDeadline(body.length);
  const startLimit = options.startLimitMs ?? WORKER_START_LIMIT_MS;
  return new Promise((resolve) => {
    let settled = false;
    let timer: ReturnType<typeof setTimeout>;
    const finish = (result: GuardedParseResult) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      worker.terminate();
      resolve(result);
    };
    timer = setTimeout(
      () =>
        finish({
          ok: false,
          reason: 'unavailable',
          message: `parse worker did not start within ${startLimit} ms`,
          elapsedMs: elapsed(),
        }),
      startLimit,
    );
    const startParsing = () => {
      clearTimeout(timer);
      started = now();
      timer = setTimeout(
        () =>
          finish({
            ok: false,
            reason: 'timeout',
            message: `parse exceeded ${deadline} ms`,
            elapsedMs: elapsed(),
          }),
        deadline,
      );
      worker.post(body);
    };
    worker.onMessage(
      (message) => {
        if ('ready' in message) {
          if (!settled) startParsing();
          return;
        }
        finish(
          message.ok
            ? { ok: true, tree: message.tree, elapsedMs: elapsed() }
            : { ok: false, reason: 'error', message: message.message, elapsedMs: elapsed() },
        );
      },
      (message) => finish({ ok: false, reason: 'error', message, elapsedMs: elapsed() }),
    );
  });
}

export interface GuardedOpenResult {
  /** False when the parse failed, threw or ran out of time: open in source mode, save the text unchanged. */
  ok: boolean;
  baseline: Baseline;
  /** The editor document, or null when `ok` is false. */
  doc: PMNode | null;
  /** Why it failed ("timeout", "error", "unavailable"), or null. */
  reason: string | null;
}

/** `buildBaseline` with the parse in a worker under a deadline; never throws and never blocks for long. */
export async function buildBaselineGuarded(
  body: string,
  options: GuardedParseOptions = {},
): Promise<GuardedOpenResult> {
  const parsed = await guardedParse(body, options);
  const failed = (reason: string): GuardedOpenResult => ({
    ok: false,
    baseline: { body, spans: [], blocks: [], hasReferences: false },
    doc: null,
    reason,
  });
  if (!parsed.ok) return failed(parsed.reason);
  try {
    const { baseline, doc } = baselineFromTree(postProcessTree(parsed.tree, body), body);
    return { ok: true, baseline, doc, reason: null };
  } catch {
    return failed('error');
  }
}
