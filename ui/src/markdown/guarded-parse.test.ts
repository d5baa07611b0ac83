// The guarded parse in a Node worker thread: ordinary and small hostile texts open, large hostile ones
// are given up at the deadline instead of blocking.
import { describe, expect, test, vi } from 'vitest';
import {
  buildBaselineGuarded,
  guardedParse,
  parseDeadline,
  type ParseWorker,
} from './guarded-parse';
import { nodeParseWorker } from './guarded-parse-node';
import {
  buildBaseline,
  detectMarkdownStyle,
  markdownToDocument,
  parseMarkdownTree,
  serializeIncremental,
} from './index';
import { PATHOLOGICAL_FAMILIES } from './pathological';
import { normalizeHtml, referenceHtml } from './conformance-support';
import { renderMarkdown } from './serialize';

const style = detectMarkdownStyle('');

describe('guarded parse', () => {
  test('opens an ordinary document with the same blocks as the direct parse', async () => {
    const body = '# Title\n\nSome *text* and $x$.\n\n- a\n- b\n\n```js\ncode\n```\n';
    const result = await buildBaselineGuarded(body, { createWorker: nodeParseWorker });
    expect(result.ok).toBe(true);
    expect(result.doc!.toJSON()).toEqual(markdownToDocument(body).toJSON());
    expect(result.baseline.spans).toEqual(buildBaseline(body).baseline.spans);
    expect(serializeIncremental(result.doc!, result.baseline, style)).toBe(body);
  });

  test.each(PATHOLOGICAL_FAMILIES.map((f) => [f.name, f] as const))(
    '%s: small input parses correctly',
    async (_, family) => {
      const body = family.make(family.small);
      const result = await buildBaselineGuarded(body, { createWorker: nodeParseWorker });
      expect(result.ok).toBe(true);
      expect(buildBaseline(body).ok).toBe(true);
      expect(result.doc!.toJSON()).toEqual(markdownToDocument(body).toJSON());
      expect(serializeIncremental(result.doc!, result.baseline, style)).toBe(body);
      // Emphasis nested in itself is one mark in the document; the others keep their meaning when written.
      if (family.name === 'nested strong and emphasis') {
        const types = JSON.stringify(parseMarkdownTree(body)).match(/"type":"(emphasis|strong)"/g);
        expect(types).toHaveLength(2 * family.small);
      } else {
        const written = renderMarkdown(result.doc!, style);
        expect(normalizeHtml(referenceHtml(written))).toBe(normalizeHtml(referenceHtml(body)));
      }
    },
  );

  test.each(PATHOLOGICAL_FAMILIES.map((f) => [f.name, f] as const))(
    '%s: large input is given up within its deadline',
    async (_, family) => {
      const body = family.make(family.large);
      const deadline = parseDeadline(body.length);
      const result = await buildBaselineGuarded(body, { createWorker: nodeParseWorker });
      expect(result.ok).toBe(false);
      expect(result.reason).toBe('timeout');
      expect(result.baseline).toEqual({ body, spans: [], blocks: [], hasReferences: false });
      expect(result.doc).toBeNull();
      const timed = await guardedParse(body, { createWorker: nodeParseWorker, deadlineMs: 300 });
      expect(timed.ok).toBe(false);
      expect(timed.elapsedMs).toBeLessThan(300 + 1000);
      expect(deadline).toBeLessThan(3000);
    },
    60_000,
  );

  test('a worker that fails or cannot start reports failure', async () => {
    const broken: ParseWorker = {
      post() {},
      onMessage(_handler, onFailure) {
        setTimeout(() => onFailure('boom'), 0);
      },
      terminate() {},
    };
    expect(await buildBaselineGuarded('text', { createWorker: () => broken })).toMatchObject({
      ok: false,
      reason: 'error',
    });
    const result = await buildBaselineGuarded('text', {
      createWorker: () => {
        throw new Error('no workers');
      },
    });
    expect(result).toMatchObject({ ok: false, reason: 'unavailable' });
    expect(await guardedParse('text')).toMatchObject({ ok: false, reason: 'unavailable' });
  });

  test('a worker slow to load is waited for; one that never loads is given up', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
    try {
      const tree = parseMarkdownTree('x');
      // Ready only after longer than the parse deadline, then answers at once.
      const slow: ParseWorker = {
        post() {},
        onMessage(handler) {
          setTimeout(() => handler({ ready: true }), 400);
          this.post = () => setTimeout(() => handler({ ok: true, tree }), 10);
        },
        terminate() {},
      };
      const loading = guardedParse('x', { createWorker: () => slow, deadlineMs: 200 });
      await vi.runAllTimersAsync();
      const loaded = await loading;
      expect(loaded).toMatchObject({ ok: true });
      expect(loaded.elapsedMs).toBeLessThan(200);

      const silent: ParseWorker = { post() {}, onMessage() {}, terminate() {} };
      const waiting = guardedParse('x', {
        createWorker: () => silent,
        deadlineMs: 50,
        startLimitMs: 300,
      });
      await vi.runAllTimersAsync();
      expect(await waiting).toMatchObject({ ok: false, reason: 'unavailable' });
    } finally {
      vi.useRealTimers();
    }
  });

  test('the deadline grows with the size of the text', () => {
    expect(parseDeadline(0)).toBe(2000);
    expect(parseDeadline(1024 * 1024)).toBe(2000 + 4 * 1024);
  });
});
