// Parsing many pieces of text off the page's thread: a few parse workers (the guarded parse's worker,
// which answers each text it is sent with its syntax tree), each given one piece at a time. The pool
// asks its source for the next piece whenever a worker is free, so the source decides the order up to
// the last moment (the pieces near what the user sees first). A piece that outlasts its deadline ends
// its worker, which is replaced; the piece is reported as timed out and never tried again.
import type { Root } from 'mdast';
import { PARSE_DEADLINE_BASE_MS, WORKER_START_LIMIT_MS, type ParseWorker } from './guarded-parse';

export type PoolOutcome =
  | { ok: true; tree: Root; elapsedMs: number }
  | { ok: false; reason: 'timeout' | 'error'; message: string; elapsedMs: number };

/** Where the pool's work comes from and where its results go. */
export interface PoolSource<K> {
  /** The next piece to parse, or null when nothing waits. Asked whenever a worker is free; a worker
   *  kept for urgent pieces asks for `urgent` ones only. */
  next(urgent: boolean): { key: K; text: string } | null;
  /** How many pieces `next` would still hand out (workers are started only for work). */
  waiting(): number;
  /** The result for a piece handed out by `next` (called once per piece, unless the pool is ended). */
  done(key: K, outcome: PoolOutcome): void;
  /** Workers cannot be used here (none could be started, or they keep dying): the pool does
   *  nothing from now on, and the pieces it was given without a result are the source's again. */
  unavailable?(message: string): void;
}

export interface ParsePoolOptions {
  /** Number of workers at most. */
  size: number;
  /** Workers, on top of `size`, kept for urgent pieces (what the user looks at), so that these never
   *  wait behind others. */
  reserved?: number;
  createWorker: () => ParseWorker;
  /** Time one piece may take, in milliseconds; defaults to `pieceDeadline`. */
  deadlineMs?: (length: number) => number;
  /** Time a worker may take to load; defaults to the guarded parse's limit. */
  startLimitMs?: number;
}

/** Extra time a piece may take per KiB. Nothing waits for a piece, so this is far more than
 *  ordinary text needs even on a busy machine; only a piece on which the parser's cost explodes
 *  reaches it. */
export const PIECE_DEADLINE_PER_KIB_MS = 20;

/** The time a piece of `length` characters may take in a worker before it is given up. */
export function pieceDeadline(length: number): number {
  return PARSE_DEADLINE_BASE_MS + Math.ceil(length / 1024) * PIECE_DEADLINE_PER_KIB_MS;
}

/** Workers for a page with `cores` logical processors: one core is left to the page, at most `cap`. */
export function poolSize(cores: number | undefined, cap: number): number {
  const n = Number.isFinite(cores) && cores! > 0 ? Math.floor(cores!) : 2;
  return Math.max(1, Math.min(cap, n - 1));
}

interface Job<K> {
  key: K;
  text: string;
  /** When the worker may have begun it: when it was sent, or when the piece before it came back. */
  started: number;
  retried: boolean;
}

interface Slot<K> {
  worker: ParseWorker;
  ready: boolean;
  /** Kept for urgent pieces, one at a time. */
  urgent: boolean;
  /** Whether it was ever given a piece. A worker's first parse runs its code cold, several times
   *  slower than later ones: the kept worker takes one ordinary piece while nothing is urgent, so
   *  that it is warm when the user jumps somewhere. */
  warm: boolean;
  /** Sent and not answered, in order: the worker parses the first and holds the rest. */
  jobs: Job<K>[];
  /** The start limit while it loads, then the deadline of its first job. */
  timer: ReturnType<typeof setTimeout> | null;
}

/** Pieces a worker is given ahead: while the page is busy with a result, the worker is not left
 *  without work. */
const QUEUE_DEPTH = 2;

const now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

export class ParsePool<K> {
  private readonly slots: Slot<K>[] = [];
  private readonly options: ParsePoolOptions;
  private readonly source: PoolSource<K>;
  private ended = false;
  /** Whether any worker ever became ready: until one has, failing to start means no workers here
   *  (all are started at once all the same: loading takes a while, and parsing waits for it). */
  private started = false;
  private failure: string | null = null;
  // Pieces given back by a worker that was ended or died: the one it was parsing when it died (not by
  // the deadline) is tried once more in another worker, those it held had not been begun.
  private readonly retry: Job<K>[] = [];
  /** Workers lost since the last result: a pool whose workers keep dying gives up. */
  private losses = 0;

  constructor(options: ParsePoolOptions, source: PoolSource<K>) {
    this.options = options;
    this.source = source;
  }

  /** Why workers cannot be used here, or null. */
  get unavailable(): string | null {
    return this.failure;
  }

  /** Pieces sent to workers and not answered yet. */
  get busy(): number {
    return this.slots.reduce((n, s) => n + s.jobs.length, 0);
  }

  /** Workers started and not ended. */
  get workers(): number {
    return this.slots.length;
  }

  /** Whether `key` is with a worker now. */
  isParsing(key: K): boolean {
    return this.slots.some((s) => s.jobs.some((job) => job.key === key));
  }

  /** Hands pieces to free workers, starting workers while there is more work than workers. */
  wake(): void {
    if (this.ended || this.failure) return;
    for (const slot of this.slots) {
      if (slot.ready) this.feed(slot);
    }
    const reserved = this.options.reserved ?? 0;
    // Every worker there may be is running: nothing to start (and no need to count the work left,
    // which a long document's source counts over all its parts).
    const urgentSlots = this.slots.filter((s) => s.urgent).length;
    if (urgentSlots >= reserved && this.slots.length - urgentSlots >= this.options.size) return;
    const work = this.retry.length + this.source.waiting();
    if (work === 0) return;
    while (!this.failure && this.slots.filter((s) => s.urgent).length < reserved) this.spawn(true);
    const idle = this.slots.filter((s) => !s.urgent && s.jobs.length === 0).length;
    let open = this.slots.filter((s) => !s.urgent).length;
    for (let more = work - idle; more > 0 && open < this.options.size; more--, open++) {
      if (this.failure) return;
      this.spawn(false);
    }
  }

  /** Ends every worker; pieces in flight get no result. */
  destroy(): void {
    this.ended = true;
    for (const slot of this.slots.splice(0)) this.end(slot);
  }

  private spawn(urgent: boolean): void {
    let worker: ParseWorker;
    try {
      worker = this.options.createWorker();
    } catch (error) {
      this.fail(`parse worker could not be created: ${String(error)}`);
      return;
    }
    const slot: Slot<K> = { worker, ready: false, urgent, warm: false, jobs: [], timer: null };
    this.slots.push(slot);
    const limit = this.options.startLimitMs ?? WORKER_START_LIMIT_MS;
    slot.timer = setTimeout(
      () => this.lost(slot, `parse worker did not start within ${limit} ms`),
      limit,
    );
    worker.onMessage(
      (message) => {
        if (this.ended || !this.slots.includes(slot)) return;
        if ('ready' in message) {
          this.clearTimer(slot);
          slot.ready = true;
          this.started = true;
          // The first ready worker shows that workers load here: start the others that have work.
          this.wake();
          return;
        }
        const job = slot.jobs.shift();
        if (!job) return;
        this.clearTimer(slot);
        this.losses = 0;
        const at = now();
        const elapsedMs = at - job.started;
        if (slot.jobs.length) this.startDeadline(slot, at);
        this.source.done(
          job.key,
          message.ok
            ? // The tree is read when the source uses it, not here.
              {
                ok: true,
                get tree() {
                  return message.tree;
                },
                elapsedMs,
              }
            : { ok: false, reason: 'error', message: message.message, elapsedMs },
        );
        if (!this.ended && !this.failure) this.wake();
      },
      (message) => this.lost(slot, message),
    );
  }

  /** Gives `slot` pieces until it holds `QUEUE_DEPTH` of them or there are none. */
  private feed(slot: Slot<K>): void {
    const depth = slot.urgent ? 1 : QUEUE_DEPTH;
    while (!this.ended && slot.ready && slot.jobs.length < depth) {
      const retried = slot.urgent ? undefined : this.retry.shift();
      const next =
        retried ??
        this.source.next(slot.urgent) ??
        (slot.urgent && !slot.warm ? this.source.next(false) : null);
      if (!next) return;
      slot.warm = true;
      const job: Job<K> = {
        key: next.key,
        text: next.text,
        started: now(),
        retried: retried?.retried ?? false,
      };
      slot.jobs.push(job);
      if (slot.jobs.length === 1) this.startDeadline(slot, job.started);
      slot.worker.post(job.text);
    }
  }

  private startDeadline(slot: Slot<K>, at: number): void {
    const job = slot.jobs[0];
    job.started = at;
    const deadline = (this.options.deadlineMs ?? pieceDeadline)(job.text.length);
    this.clearTimer(slot);
    slot.timer = setTimeout(() => this.timedOut(slot), deadline);
  }

  private timedOut(slot: Slot<K>): void {
    slot.timer = null;
    const [job, ...held] = slot.jobs;
    this.remove(slot);
    this.retry.push(...held);
    if (job) {
      const elapsedMs = now() - job.started;
      this.source.done(job.key, {
        ok: false,
        reason: 'timeout',
        message: `parse exceeded its deadline after ${Math.round(elapsedMs)} ms`,
        elapsedMs,
      });
    }
    this.wake();
  }

  // A worker that failed (an error event, a reply that cannot be read, no start in time).
  private lost(slot: Slot<K>, message: string): void {
    if (this.ended || !this.slots.includes(slot)) return;
    const [job, ...held] = slot.jobs;
    this.remove(slot);
    if (job) {
      if (!job.retried) this.retry.push({ ...job, retried: true });
      else
        this.source.done(job.key, {
          ok: false,
          reason: 'error',
          message,
          elapsedMs: now() - job.started,
        });
    }
    this.retry.push(...held);
    this.losses++;
    // Until one worker has started, the others still loading may; none left means none can.
    if (!this.started) {
      if (this.slots.length === 0) this.fail(message);
      return;
    }
    if (this.losses > 2 * this.options.size) {
      this.fail(message);
      return;
    }
    this.wake();
  }

  private fail(message: string): void {
    this.failure = message;
    for (const slot of this.slots.splice(0)) this.end(slot);
    this.retry.splice(0);
    this.source.unavailable?.(message);
  }

  private remove(slot: Slot<K>): void {
    const index = this.slots.indexOf(slot);
    if (index >= 0) this.slots.splice(index, 1);
    this.end(slot);
  }

  private end(slot: Slot<K>): void {
    this.clearTimer(slot);
    slot.jobs = [];
    try {
      slot.worker.terminate();
    } catch {
      // Already gone.
    }
  }

  private clearTimer(slot: Slot<K>): void {
    if (slot.timer !== null) clearTimeout(slot.timer);
    slot.timer = null;
  }
}
