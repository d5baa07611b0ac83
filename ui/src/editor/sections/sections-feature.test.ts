// @vitest-environment jsdom
// Background work on a long document waits until its first screen is painted: work that ran before
// the first frame (as it did where the browser has no idle callbacks) delayed that screen.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { generateBody } from '../../../../bench/markdown/generate';
import { buildBaseline, LAZY_MIN_CHARS } from '../../markdown/index';
import { EDITOR_FEATURES } from '../core/features';
import { RichEditorCore } from '../core/rich-editor-core';
import { sectionsFeature, sectionsFeatureWith } from './sections-feature';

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

/** Opens the long text with workers that never answer; how many were asked for. */
function open(): { started: () => number } {
  let started = 0;
  const sections = sectionsFeatureWith({
    createWorker: () => {
      started++;
      return { post: () => {}, onMessage: () => {}, terminate: () => {} };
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
});
