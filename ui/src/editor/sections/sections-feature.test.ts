// @vitest-environment jsdom
// Background work on a long document waits until its first screen is painted: work that ran before
// the first frame (as it did where the browser has no idle callbacks) delayed that screen.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { generateBody } from '../../../../bench/markdown/generate';
import { buildBaseline, LAZY_MIN_CHARS } from '../../markdown/index';
import { EDITOR_FEATURES } from '../core/features';
import { RichEditorCore } from '../core/rich-editor-core';
import { parseSyntaxTree } from '../../markdown/syntax.js';
import type { ParseWorker, WorkerMessage } from '../../markdown/guarded-parse';
import { MAX_WAITING_TREES, sectionsFeature, sectionsFeatureWith } from './sections-feature';

const LONG = generateBody(LAZY_MIN_CHARS * 2, { footnoteDefinitions: false });

let frames: FrameRequestCallback[] = [];
const cores: RichEditorCore[] = [];

beforeEach(() => {
  frames = [];
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal('cancelAnimationFrame', (id: number) => {
    frames[id - 1] = () => {};
  });
});

afterEach(() => {
  cores.splice(0).forEach((core) => core.destroy());
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const silentWorker = (): ParseWorker => ({
  post: () => {},
  onMessage: () => {},
  terminate: () => {},
});

/** A worker that starts at once and answers every text with its real syntax tree. */
function answeringWorker(posted: () => void): ParseWorker {
  let say: (message: WorkerMessage) => void = () => {};
  return {
    post: (body) => {
      posted();
      setTimeout(() => say({ ok: true, tree: parseSyntaxTree(body) as never }), 0);
    },
    onMessage: (handler) => {
      say = handler;
      setTimeout(() => say({ ready: true }), 0);
    },
    terminate: () => {},
  };
}

/** Opens the long text with workers made by `make` (by default, workers that never answer); how
 *  many were asked for. */
function open(make: () => ParseWorker = silentWorker): { started: () => number } {
  let started = 0;
  const sections = sectionsFeatureWith({
    createWorker: () => {
      started++;
      return make();
    },
    workers: 2,
  });
  const features = EDITOR_FEATURES.map((f) => (f === sectionsFeature ? sections : f));
  const host = document.createElement('div');
  document.body.append(host);
  // As the documents layer does: its baseline opens the text with its far parts unparsed.
  buildBaseline(LONG);
  cores.push(new RichEditorCore(host, { initialText: LONG, autoFocus: false }, features));
  return { started: () => started };
}

const runFrames = () => frames.splice(0).forEach((callback) => callback(performance.now()));

describe('background work on a long document', () => {
  test('starts once the first frame is painted, not before', () => {
    const editor = open();
    vi.advanceTimersByTime(100);
    expect(editor.started()).toBe(0);
    runFrames();
    // The frame callback runs before the paint; the work starts in the task after it.
    expect(editor.started()).toBe(0);
    vi.advanceTimersByTime(0);
    expect(editor.started()).toBeGreaterThan(0);
  });

  test('starts after a while in a page that draws no frame', () => {
    const editor = open();
    vi.advanceTimersByTime(900);
    expect(editor.started()).toBe(0);
    vi.advanceTimersByTime(200);
    expect(editor.started()).toBeGreaterThan(0);
  });

  test('hands out no work ahead while trees wait for the page in number', () => {
    let posted = 0;
    open(() => answeringWorker(() => posted++));
    runFrames();
    // No frame is drawn from here on, and time stays below the wait for one: the page finishes no
    // tree, while the workers answer everything they are given.
    for (let step = 0; step < 50; step++) vi.advanceTimersByTime(1);
    expect(posted).toBeGreaterThanOrEqual(MAX_WAITING_TREES);
    // The ones in flight when the limit was reached: two workers holding two each, and the kept one.
    expect(posted).toBeLessThanOrEqual(MAX_WAITING_TREES + 5);
  });
});
