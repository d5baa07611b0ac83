// The pool of parse workers, with the guarded parse's worker as Node worker threads: every piece comes
// back once, in the order the source chooses when a worker is free; a piece past its deadline ends its
// worker and the others still parse; and units parsed there give exactly what the whole text gives.
import { describe, expect, test } from 'vitest';
import type { Node as PMNode } from 'prosemirror-model';
import type { Root } from 'mdast';
import { nodeParseWorker } from './guarded-parse-node';
import type { ParseWorker, WorkerMessage } from './guarded-parse';
import { ParsePool, poolSize, type PoolOutcome, type PoolSource } from './parse-pool';
import { parseSyntaxTree } from './syntax.js';
import { baselineFromTree, serializeIncremental } from './baseline';
import { parseMarkdownTree } from './parse';
import { markdownSchema } from './schema';
import {
  expandParsedSection,
  isPendingSection,
  lazyBaseline,
  pendingUnitText,
  type UnitText,
} from './lazy-sections';
import { LAZY_CORPUS } from './lazy-corpus.test-support';
import { PATHOLOGICAL_FAMILIES } from './pathological';

const STYLE = { bullet: '-', emphasis: '*', strong: '*' } as const;
const hostile = PATHOLOGICAL_FAMILIES.find((f) => f.name === 'nested lists with blank lines')!;

interface Run {
  /** Keys in the order the pool asked for them. */
  asked: string[];
  results: Map<string, PoolOutcome>;
  /** Pieces handed out and not answered, at most, over the run. */
  inFlight: number;
}

/** A source over named texts, handing them out in the order `choose` picks from those left. */
function queue(
  texts: Record<string, string>,
  choose: (left: string[], run: Run) => string = (left) => left[0],
  urgent: (key: string) => boolean = () => false,
): { source: PoolSource<string>; run: Run; finished: Promise<void> } {
  const left = Object.keys(texts);
  const run: Run = { asked: [], results: new Map(), inFlight: 0 };
  let out = 0;
  let resolve!: () => void;
  const finished = new Promise<void>((r) => (resolve = r));
  const source: PoolSource<string> = {
    next(asUrgent) {
      const candidates = left.filter((k) => !asUrgent || urgent(k));
      if (candidates.length === 0) return null;
      const key = choose(candidates, run);
      left.splice(left.indexOf(key), 1);
      run.asked.push(key);
      run.inFlight = Math.max(run.inFlight, ++out);
      return { key, text: texts[key] };
    },
    waiting: () => left.length,
    done(key, outcome) {
      out--;
      expect(run.results.has(key), `${key} comes back once`).toBe(false);
      run.results.set(key, outcome);
      if (run.results.size === Object.keys(texts).length) resolve();
    },
  };
  return { source, run, finished };
}

/** Counts the workers a pool makes and ends. */
function counted() {
  const made = { count: 0 };
  const ended = { count: 0 };
  return {
    made,
    ended,
    createWorker: (): ParseWorker => {
      made.count++;
      const worker = nodeParseWorker();
      return {
        ...worker,
        terminate() {
          ended.count++;
          worker.terminate();
        },
      };
    },
  };
}

const texts = (n: number, prefix = 'p') =>
  Object.fromEntries(
    Array.from({ length: n }, (_, k) => [`${prefix}${k}`, `# Part ${k}\n\nSome *text* ${k}.\n`]),
  );

describe('the pool of parse workers', () => {
  test('every piece comes back once with the tree the page would make', async () => {
    const pieces = texts(24);
    const { source, run, finished } = queue(pieces);
    const workers = counted();
    const pool = new ParsePool({ size: 3, ...workers }, source);
    pool.wake();
    await finished;
    pool.destroy();
    expect(run.asked).toEqual(Object.keys(pieces));
    for (const [key, text] of Object.entries(pieces)) {
      const outcome = run.results.get(key)!;
      expect(outcome.ok).toBe(true);
      if (outcome.ok) expect(outcome.tree).toEqual(parseSyntaxTree(text));
    }
    expect(workers.made.count).toBe(3);
    // Each worker holds at most two pieces: the rest wait for the source's choice.
    expect(run.inFlight).toBeLessThanOrEqual(6);
  });

  test('the source chooses the next piece when a worker asks for one', async () => {
    // After the first result the source turns to the pieces at the end, as when the user jumps there.
    const pieces = texts(10);
    const { source, run, finished } = queue(pieces, (left, r) =>
      r.results.size === 0 ? left[0] : left[left.length - 1],
    );
    const pool = new ParsePool({ size: 1, createWorker: nodeParseWorker }, source);
    pool.wake();
    await finished;
    pool.destroy();
    // Two went out before the first result (one parsing, one held), then the rest from the end.
    expect(run.asked).toEqual(['p0', 'p1', 'p9', 'p8', 'p7', 'p6', 'p5', 'p4', 'p3', 'p2']);
  });

  test.each([
    ['one worker', 1],
    ['two workers', 2],
  ])(
    'with %s, a piece past its deadline ends its worker and the pieces after it still parse',
    async (_, size) => {
      const pieces = { ...texts(3, 'a'), slow: hostile.make(hostile.large), ...texts(3, 'b') };
      const { source, run, finished } = queue(pieces);
      const workers = counted();
      const deadlineMs = (length: number) => (length > 10_000 ? 300 : 20_000);
      const pool = new ParsePool({ size, deadlineMs, ...workers }, source);
      pool.wake();
      await finished;
      const ended = workers.ended.count;
      pool.destroy();
      const slow = run.results.get('slow')!;
      expect(slow).toMatchObject({ ok: false, reason: 'timeout' });
      expect(slow.elapsedMs).toBeLessThan(20_000);
      for (const key of Object.keys(pieces).filter((k) => k !== 'slow'))
        expect(run.results.get(key)!.ok, key).toBe(true);
      // The worker that outlasted the deadline was ended; one took its place when work was left.
      expect(ended).toBe(1);
      expect(workers.made.count).toBeGreaterThanOrEqual(size);
      expect(workers.made.count).toBeLessThanOrEqual(size + 1);
    },
    60_000,
  );

  test('a kept worker parses what the user looks at while the others are busy', async () => {
    const pieces = { slow: hostile.make(hostile.large), seen: '# Here\n\nText.\n' };
    const { source, run, finished } = queue(
      pieces,
      (left) => left[0],
      (key) => key === 'seen',
    );
    const pool = new ParsePool(
      { size: 1, reserved: 1, createWorker: nodeParseWorker, deadlineMs: () => 2000 },
      source,
    );
    pool.wake();
    await finished;
    pool.destroy();
    expect(run.results.get('seen')!.ok).toBe(true);
    expect(run.results.get('slow')).toMatchObject({ ok: false, reason: 'timeout' });
    // The piece on screen did not wait for the slow one's deadline.
    expect(run.results.get('seen')!.elapsedMs).toBeLessThan(2000);
  });

  test('the kept worker parses one ordinary piece while nothing is urgent, then only urgent ones', () => {
    const { source, run } = queue(texts(6));
    // Workers that start and answer when the test says so, in the order they are made.
    const made: { posts: string[]; say: (m: WorkerMessage) => void }[] = [];
    const pool = new ParsePool(
      {
        size: 1,
        reserved: 1,
        createWorker: (): ParseWorker => {
          const worker = { posts: [] as string[], say: (_: WorkerMessage) => {} };
          made.push(worker);
          return {
            post: (body) => worker.posts.push(body),
            onMessage: (handler) => (worker.say = handler),
            terminate: () => {},
          };
        },
      },
      source,
    );
    pool.wake();
    const [kept, other] = made;
    kept.say({ ready: true });
    expect(kept.posts).toHaveLength(1);
    other.say({ ready: true });
    expect(run.asked).toHaveLength(3);
    // Its piece done, the kept worker waits for urgent ones.
    kept.say({ ok: true, tree: { type: 'root', children: [] } });
    expect(kept.posts).toHaveLength(1);
    pool.destroy();
  });

  test.each([
    [
      'workers cannot be created',
      () => {
        throw new Error('no workers in this context');
      },
      'no workers in this context',
    ],
    [
      'a worker never starts',
      (): ParseWorker => ({ post() {}, onMessage() {}, terminate() {} }),
      'did not start',
    ],
  ])('when %s the pool says so and hands out nothing', async (_, createWorker, message) => {
    const { source, run } = queue(texts(3));
    const said = new Promise<string>((resolve) => (source.unavailable = resolve));
    const pool = new ParsePool({ size: 2, createWorker, startLimitMs: 200 }, source);
    pool.wake();
    expect(await said).toContain(message);
    pool.wake();
    expect(pool.unavailable).toContain(message);
    expect(run.asked).toEqual([]);
    pool.destroy();
  });

  test.each([
    [8, 6, 6],
    [4, 6, 3],
    [1, 6, 1],
    [undefined, 6, 1],
  ])('%s cores give %s at most: %s workers', (cores, cap, expected) => {
    expect(poolSize(cores, cap)).toBe(expected);
  });
});

function pendingOf(doc: PMNode): PMNode[] {
  const out: PMNode[] = [];
  doc.forEach((node) => isPendingSection(node) && out.push(node));
  return out;
}

describe('units parsed in workers', () => {
  test.each(LAZY_CORPUS)(
    '%s: the same document, baseline and saved bytes as the whole text',
    async (_, make) => {
      const body = make();
      const opened = lazyBaseline(body)!;
      const nodes = pendingOf(opened.doc);
      expect(nodes.length).toBeGreaterThan(0);
      const byKey = new Map(nodes.map((node, k) => [String(k), node]));
      const texts = new Map(
        [...byKey].map(([k, node]) => [k, pendingUnitText(node) as UnitText] as const),
      );
      const { source, run, finished } = queue(
        Object.fromEntries([...texts].map(([k, text]) => [k, text.text])),
      );
      const pool = new ParsePool({ size: 4, createWorker: nodeParseWorker }, source);
      pool.wake();
      await finished;
      pool.destroy();

      const children: PMNode[] = [];
      const keyOf = new Map([...byKey].map(([k, node]) => [node, k]));
      opened.doc.forEach((node) => {
        const key = keyOf.get(node);
        if (key === undefined) return void children.push(node);
        const outcome = run.results.get(key)!;
        expect(outcome.ok, JSON.stringify({ ...outcome, tree: undefined })).toBe(true);
        const tree = (outcome as { tree: Root }).tree;
        children.push(...expandParsedSection(node, { text: texts.get(key)!, tree })!);
      });
      const doc = markdownSchema.node('doc', null, children);
      const reference = baselineFromTree(parseMarkdownTree(body), body);
      expect(doc.eq(reference.doc)).toBe(true);
      expect(opened.baseline.spans).toEqual(reference.baseline.spans);
      opened.baseline.blocks.forEach((block, k) =>
        expect(block.eq(reference.baseline.blocks[k]), `block ${k}`).toBe(true),
      );
      // A paragraph in the middle edited: every other byte as read, as the whole path writes it.
      const middle = Math.floor(doc.childCount / 2);
      let k = middle;
      while (doc.child(k).type.name !== 'paragraph') k++;
      const edit = (from: PMNode) => {
        const blocks: PMNode[] = [];
        from.forEach((node, _o, i) =>
          blocks.push(
            i === k
              ? node.type.create(node.attrs, markdownSchema.text('An edited paragraph.'))
              : node,
          ),
        );
        return markdownSchema.node('doc', null, blocks);
      };
      expect(serializeIncremental(edit(doc), opened.baseline, STYLE)).toBe(
        serializeIncremental(edit(reference.doc), reference.baseline, STYLE),
      );
      expect(serializeIncremental(doc, opened.baseline, STYLE)).toBe(body);
    },
    60_000,
  );
});
