import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { setCurrentLocale } from '../settings/translate';
import { shellFixture, type Fixture } from './shell-fixture.test-support';
import { FLUSH_MS, SYNC_MS, TOAST_MS } from './shell-controller';
import { PACED_OPEN_CHARS } from './open-pacing';

const NOTES = '# Notes\n\nFirst paragraph.\n\nSecond paragraph.\n';
const MB = 1048576;

beforeEach(() => setCurrentLocale('en'));

async function opened(fixture: Fixture, path: string) {
  expect(await fixture.shell.open(path)).toBe(true);
  fixture.rich();
}

/** Waits for the question of `kind` and answers it. */
async function answer(fixture: Fixture, kind: string, id: string) {
  await vi.waitFor(() => expect(fixture.shell.getState().question?.kind).toBe(kind));
  fixture.shell.answerQuestion(id);
}

const state = (fixture: Fixture) => fixture.shell.getState();

describe('opening', () => {
  test('the untitled empty tab is replaced; once typed in, a new tab is added', async () => {
    const fixture = shellFixture({ 'a.md': NOTES, 'b.md': NOTES });
    fixture.shell.newDocument();
    const untitled = state(fixture).activeId;
    await opened(fixture, 'a.md');
    expect(state(fixture).tabs.map((tab) => tab.id)).toEqual([untitled]);
    fixture.shell.newDocument();
    fixture.shell.sourceChanged('typed');
    await opened(fixture, 'b.md');
    expect(state(fixture).tabs).toHaveLength(3);
  });

  test('a file already open activates its tab without reading the disk again', async () => {
    const fixture = shellFixture({ 'a.md': NOTES, 'b.md': NOTES });
    await opened(fixture, 'a.md');
    const first = state(fixture).activeId;
    await opened(fixture, 'b.md');
    const read = vi.spyOn(fixture.host, 'read');
    await fixture.shell.open('A.md');
    expect(state(fixture).activeId).toBe(first);
    expect(read).not.toHaveBeenCalled();
  });

  test('a 25 MB .md file asks with its size and the 20 MB limit; a 25 MB .log opens at once', async () => {
    const big = 'line\n'.repeat((25 * MB) / 5);
    const fixture = shellFixture({ 'big.md': big, 'big.log': big });
    const opening = fixture.shell.open('big.md');
    await vi.waitFor(() => expect(state(fixture).question?.kind).toBe('tooLarge'));
    expect(state(fixture).question?.body.values).toMatchObject({
      path: 'big.md',
      size: '25.0 MB',
      limit: '20.0 MB',
    });
    fixture.shell.answerQuestion('cancel');
    expect(await opening).toBe(false);
    expect(await fixture.shell.open('big.log')).toBe(true);
    expect(state(fixture).question).toBeNull();
    expect(state(fixture).document?.path).toBe('big.log');
  });

  test('after continue the size is not asked about again for the same open', async () => {
    const fixture = shellFixture({ 'big.md': '# Big\n'.repeat(400) }, { markdownLimitMB: 0.001 });
    const opening = fixture.shell.open('big.md');
    await answer(fixture, 'tooLarge', 'continue');
    expect(await opening).toBe(true);
    expect(state(fixture).question).toBeNull();
  });

  test('cancelling the size question opens nothing and says nothing', async () => {
    const fixture = shellFixture({ 'big.md': 'x'.repeat(21 * MB) });
    const opening = fixture.shell.open('big.md');
    await answer(fixture, 'tooLarge', 'cancel');
    expect(await opening).toBe(false);
    expect(state(fixture)).toMatchObject({ document: null, banner: null, tabs: [] });
  });

  test('a long text is warmed for, walked, made a document and shown in tasks of their own, each after a frame', async () => {
    const paragraph = 'A paragraph of a long text, read first and shown a frame later.\n\n';
    const long = '# Long\n\n' + paragraph.repeat(Math.ceil(PACED_OPEN_CHARS / paragraph.length));
    // What was shown when each frame was asked for and when the editor was warmed.
    const steps: string[] = [];
    const shown = () => state(fixture).document?.path ?? 'none';
    const warmEditor = vi.fn(() => {
      steps.push(`make warm-up (${shown()})`);
      return () => void steps.push(`finish warm-up (${shown()})`);
    });
    const fixture = shellFixture(
      { 'long.md': long, 'other.md': long, 'short.md': NOTES },
      {},
      { warmEditor },
    );
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
      steps.push(`frame (${shown()})`);
      return frames.push(callback);
    });
    vi.stubGlobal('cancelAnimationFrame', () => undefined);
    /** Opens `path`, giving every frame asked for until it is shown. */
    const openGivingFrames = async (path: string) => {
      const opening = fixture.shell.open(path);
      let done = false;
      void opening.then(() => (done = true));
      for (let k = frames.length; !done; k++) {
        await vi.waitFor(() => expect(frames.length > k || done).toBe(true));
        if (frames.length > k) frames[k](0);
      }
      expect(await opening).toBe(true);
    };
    try {
      await opened(fixture, 'short.md');
      expect(frames).toHaveLength(0);
      await openGivingFrames('long.md');
      // The warm-up made and finished, the text walked whole, made a document: a frame before
      // each, and before showing it.
      expect(steps).toEqual([
        'frame (short.md)',
        'make warm-up (short.md)',
        'frame (short.md)',
        'finish warm-up (short.md)',
        'frame (short.md)',
        'frame (short.md)',
        'frame (short.md)',
      ]);
      expect(state(fixture).document?.path).toBe('long.md');
      // Once is enough for the page.
      steps.length = 0;
      await openGivingFrames('other.md');
      expect(steps).toEqual(['frame (long.md)', 'frame (long.md)', 'frame (long.md)']);
      expect(warmEditor).toHaveBeenCalledTimes(1);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  test('the editor is warmed while no document is shown, and not over one', async () => {
    /** A fixture whose timers run only when `run` is called. */
    const withTimers = (files: Record<string, string>) => {
      const timers: (() => void)[] = [];
      const finish = vi.fn();
      const warmEditor = vi.fn(() => finish);
      const fixture = shellFixture(files, {}, { warmEditor, setTimer: (cb) => timers.push(cb) });
      const run = () => timers.splice(0).forEach((cb) => cb());
      return { fixture, warmEditor, finish, run };
    };
    const waiting = withTimers({});
    waiting.fixture.shell.warmEditorWhileIdle();
    expect(waiting.warmEditor).not.toHaveBeenCalled();
    // Made in one task, finished in the next.
    waiting.run();
    expect(waiting.warmEditor).toHaveBeenCalledTimes(1);
    expect(waiting.finish).not.toHaveBeenCalled();
    waiting.run();
    expect(waiting.finish).toHaveBeenCalledTimes(1);
    waiting.fixture.shell.warmEditorWhileIdle();
    waiting.run();
    expect(waiting.warmEditor).toHaveBeenCalledTimes(1);

    const showing = withTimers({ 'a.md': NOTES });
    showing.fixture.shell.warmEditorWhileIdle();
    await opened(showing.fixture, 'a.md');
    showing.run();
    expect(showing.warmEditor).not.toHaveBeenCalled();
  });

  test('a missing file goes to the error banner and leaves the previous document', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    expect(await fixture.shell.open('gone.md')).toBe(false);
    expect(state(fixture).banner?.code).toBe('not_found');
    expect(state(fixture).document?.path).toBe('a.md');
  });
});

describe('saving', () => {
  test('a clean document writes nothing; save as always writes', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    const write = vi.spyOn(fixture.host, 'write');
    expect(await fixture.shell.save(false)).toBe(true);
    expect(write).not.toHaveBeenCalled();
    expect(state(fixture).status).toEqual([{ key: 'app.nothingToSave', values: undefined }]);
    fixture.prompts.push('copy.md');
    expect(await fixture.shell.save(true)).toBe(true);
    expect(fixture.content('copy.md')).toBe(NOTES);
  });

  test('an edit saves only its block, with the expected disk time, and the document is clean', async () => {
    const fixture = shellFixture({ 'a.md': '# Notes\n\nFirst   paragraph *a*.\n\nSecond.\n' });
    await opened(fixture, 'a.md');
    const write = vi.spyOn(fixture.host, 'write');
    const readAt = state(fixture).document!.baseMtime;
    fixture.rich().editBlock(2, 'Second, edited.');
    expect(state(fixture).document?.dirty).toBe(true);
    expect(await fixture.shell.save(false)).toBe(true);
    expect(fixture.content('a.md')).toBe('# Notes\n\nFirst   paragraph *a*.\n\nSecond, edited.\n');
    expect(write.mock.calls[0][2]).toBe(readAt);
    expect(state(fixture).document).toMatchObject({ dirty: false });
    expect(state(fixture).toast?.key).toBe('status.saved');
  });

  test('undo back to the saved text leaves the document dirty', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    fixture.rich().editBlock(2, 'Changed.');
    await fixture.shell.save(false);
    fixture.rich().undo();
    expect(state(fixture).document?.dirty).toBe(true);
    await fixture.shell.save(false);
    expect(fixture.content('a.md')).toBe(NOTES);
  });

  test('a conflict on save offers reload, overwrite and save as; overwrite writes our text', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    const outside = fixture.writeOutside('a.md', 'outside\n');
    fixture.rich().editBlock(2, 'Ours.');
    expect(await fixture.shell.save(false)).toBe(false);
    expect(state(fixture).conflict).toEqual({ kind: 'modified', source: 'save', mtime: outside });
    expect(state(fixture).banner?.code).toBe('conflict');
    expect(state(fixture).status?.[0].key).toBe('app.externalChange');
    expect(fixture.content('a.md')).toBe('outside\n');
    fixture.clock.advance(1);
    await fixture.shell.resolveConflict('overwrite');
    expect(fixture.content('a.md')).toBe('# Notes\n\nFirst paragraph.\n\nOurs.\n');
    expect(state(fixture)).toMatchObject({ conflict: null, banner: null });
    expect(state(fixture).document?.dirty).toBe(false);
  });

  test('reload after a conflict shows the disk version, clean', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    fixture.writeOutside('a.md', '# Outside\n');
    fixture.rich().editBlock(2, 'Ours.');
    await fixture.shell.save(false);
    await fixture.shell.resolveConflict('reload');
    expect(state(fixture).document).toMatchObject({ dirty: false, styleSource: '# Outside\n' });
    expect(state(fixture).conflict).toBeNull();
    expect(state(fixture).toast?.key).toBe('external.reloaded');
  });

  test('save as .txt switches to source mode; back to .md keeps the mode', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    fixture.prompts.push('a.txt');
    await fixture.shell.save(true);
    expect(state(fixture)).toMatchObject({ mode: 'source', sourceText: NOTES });
    expect(state(fixture).status?.[0].key).toBe('app.savedAsPlainText');
    expect(state(fixture).document?.plainText).toBe(true);
    fixture.shell.setMode('edit');
    expect(state(fixture).status?.[0].key).toBe('mode.plainTextLocked');
    fixture.prompts.push('b.md');
    await fixture.shell.save(true);
    expect(state(fixture).status?.[0].key).toBe('app.savedAsMarkdown');
    expect(state(fixture).mode).toBe('source');
    expect(fixture.content('b.md')).toBe(NOTES);
  });

  test('an untitled document asks for a path and then is watched there', async () => {
    const fixture = shellFixture();
    const watch = vi.spyOn(fixture.host, 'watchFile');
    fixture.shell.setMode('source');
    fixture.shell.newDocument();
    fixture.rich();
    fixture.shell.setMode('source');
    fixture.shell.sourceChanged('# New\n');
    fixture.prompts.push(null);
    expect(await fixture.shell.save(false)).toBe(false);
    expect(state(fixture).banner).toBeNull();
    fixture.prompts.push('new.md');
    expect(await fixture.shell.save(false)).toBe(true);
    expect(fixture.content('new.md')).toBe('# New\n');
    expect(watch).toHaveBeenCalledWith('new.md');
  });
});

describe('outside changes', () => {
  test('our own write and kept times are ignored; a newer time asks again', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    fixture.rich().editBlock(2, 'Ours.');
    fixture.clock.advance(1);
    await fixture.shell.save(false);
    await fixture.shell.fileChanged({ path: 'a.md', exists: true, mtime: fixture.mtime('a.md') });
    expect(state(fixture).question).toBeNull();
    const outside = fixture.writeOutside('a.md', 'x\n');
    fixture.rich().editBlock(2, 'More.');
    const first = fixture.shell.fileChanged({ path: 'a.md', exists: true, mtime: outside });
    await answer(fixture, 'reload', 'keep');
    await first;
    expect(state(fixture).question?.body.key).toBeUndefined();
    await fixture.shell.fileChanged({ path: 'a.md', exists: true, mtime: outside });
    expect(state(fixture).question).toBeNull();
    const later = fixture.writeOutside('a.md', 'y\n');
    void fixture.shell.fileChanged({ path: 'a.md', exists: true, mtime: later });
    await vi.waitFor(() => expect(state(fixture).question?.body.key).toBe('external.reloadWarn'));
  });

  test('a clean document offers to reload, and reloading shows the disk text', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    const outside = fixture.writeOutside('a.md', '# Changed\n');
    const asking = fixture.shell.fileChanged({ path: 'a.md', exists: true, mtime: outside });
    await vi.waitFor(() => expect(state(fixture).question?.focusId).toBe('reload'));
    expect(state(fixture).question?.body.key).toBe('external.reloadAsk');
    fixture.shell.answerQuestion('reload');
    await asking;
    await vi.waitFor(() => expect(state(fixture).document?.styleSource).toBe('# Changed\n'));
  });

  test('a deleted file shows the banner with keep and save as', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    await fixture.shell.fileChanged({ path: 'a.md', exists: false, mtime: null });
    expect(state(fixture).conflict).toEqual({ kind: 'deleted', source: 'watch', mtime: null });
    fixture.prompts.push('rescued.md');
    await fixture.shell.resolveConflict('saveAs');
    expect(fixture.content('rescued.md')).toBe(NOTES);
    expect(state(fixture).conflict).toBeNull();
  });
});

describe('links', () => {
  test.each([
    ['a relative link opens the file', 'notes/b.md', 'notes/b.md'],
    ['a wiki link without extension opens the .md file', null, 'notes/b.md'],
  ])('%s', async (_, href, opened) => {
    const fixture = shellFixture({ 'notes/a.md': NOTES, 'notes/b.md': '# B\n' });
    await fixture.shell.open('notes/a.md');
    if (href) await fixture.shell.openLink('b.md');
    else await fixture.shell.openNote(' b ', null);
    expect(state(fixture).document?.path).toBe(opened);
  });

  test.each([
    ['photo.png', 'app.linkRefused'],
    ['missing.md', 'app.linkRefused'],
    ['#nowhere', 'app.anchorMissing'],
  ])('%s gives %s', async (href, key) => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    await fixture.shell.openLink(href);
    expect(state(fixture).status?.[0]).toEqual({ key, values: { href } });
    expect(state(fixture).document?.path).toBe('a.md');
  });

  test('web addresses go to the system opener', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    const external = vi.spyOn(fixture.host, 'openExternal').mockResolvedValue();
    await opened(fixture, 'a.md');
    await fixture.shell.openLink(' https://example.com/x ');
    expect(external).toHaveBeenCalledWith('https://example.com/x');
  });
});

describe('closing', () => {
  test('closing a dirty tab asks; cancel keeps it, don’t save closes it', async () => {
    const fixture = shellFixture({ 'a.md': NOTES, 'b.md': NOTES });
    await opened(fixture, 'a.md');
    await opened(fixture, 'b.md');
    fixture.rich().editBlock(2, 'Changed.');
    const id = state(fixture).activeId!;
    let closing = fixture.shell.closeTab(id);
    await answer(fixture, 'unsaved', 'cancel');
    expect(await closing).toBe(false);
    expect(state(fixture).tabs).toHaveLength(2);
    closing = fixture.shell.closeTab(id);
    await answer(fixture, 'unsaved', 'dontSave');
    expect(await closing).toBe(true);
    expect(state(fixture).document?.path).toBe('a.md');
    expect(fixture.content('b.md')).toBe(NOTES);
    expect(state(fixture).closedHistory).toEqual(['b.md']);
    await fixture.shell.reopenClosed();
    expect(state(fixture).document?.path).toBe('b.md');
  });

  test('closing the last tab returns to the landing page', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    await fixture.shell.closeTab(state(fixture).activeId!);
    expect(state(fixture)).toMatchObject({ document: null, tabs: [], activeId: null });
    expect(state(fixture).status?.[0].key).toBe('app.noFile');
  });

  test('close others with two dirty tabs asks once, naming both; save all saves them', async () => {
    const fixture = shellFixture({ 'a.md': NOTES, 'b.md': NOTES, 'c.md': NOTES });
    await opened(fixture, 'a.md');
    fixture.rich().editBlock(0, 'A');
    await opened(fixture, 'b.md');
    fixture.rich().editBlock(0, 'B');
    await opened(fixture, 'c.md');
    const keep = state(fixture).activeId!;
    const closing = fixture.shell.closeMany('others', keep);
    await vi.waitFor(() => expect(state(fixture).question?.kind).toBe('closeMany'));
    expect(state(fixture).question?.body.values).toEqual({ count: 2, names: 'a.md, b.md' });
    fixture.shell.answerQuestion('save');
    // Each dirty tab is activated before it is saved: its editor comes with the activation.
    await vi.waitFor(() => expect(await_(closing)).toBe(true));
    expect(fixture.content('a.md')).toBe('# A\n\nFirst paragraph.\n\nSecond paragraph.\n');
    expect(fixture.content('b.md')).toBe('# B\n\nFirst paragraph.\n\nSecond paragraph.\n');
    expect(state(fixture).tabs.map((tab) => tab.path)).toEqual(['c.md']);
  });

  test('closing the window with a dirty background tab activates it and asks; cancel keeps the window', async () => {
    const fixture = shellFixture({ 'a.md': NOTES, 'b.md': NOTES });
    const closeWindow = vi.spyOn(fixture.host, 'closeWindow');
    await opened(fixture, 'a.md');
    fixture.rich().editBlock(2, 'Changed.');
    await opened(fixture, 'b.md');
    expect(fixture.shell.closeRequested()).toBe(true);
    await vi.waitFor(() => expect(state(fixture).question?.kind).toBe('unsaved'));
    expect(state(fixture).document?.path).toBe('a.md');
    expect(state(fixture).question?.body.values).toEqual({ name: 'a.md' });
    fixture.shell.answerQuestion('cancel');
    await vi.waitFor(() => expect(state(fixture).question).toBeNull());
    expect(closeWindow).not.toHaveBeenCalled();
    // The user presses the close button again once the first attempt is over.
    await vi.waitFor(() => {
      expect(fixture.shell.closeRequested()).toBe(true);
      expect(state(fixture).question?.kind).toBe('unsaved');
    });
    fixture.shell.answerQuestion('dontSave');
    await vi.waitFor(() => expect(closeWindow).toHaveBeenCalledTimes(1));
    expect(fixture.shell.closeRequested()).toBe(false);
  });

  test('a clean window closes without a question', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    expect(fixture.shell.closeRequested()).toBe(false);
  });
});

/** Unwraps a settled promise for polling; undefined while pending. */
const settled = new WeakMap<Promise<unknown>, { value: unknown }>();
function await_<T>(promise: Promise<T>): T | undefined {
  if (!settled.has(promise)) {
    settled.set(promise, { value: undefined });
    promise.then((value) => (settled.get(promise)!.value = value));
  }
  return settled.get(promise)!.value as T | undefined;
}

describe('modes', () => {
  afterEach(() => vi.useRealTimers());

  test('split mode: source edits reach the rich editor after 320 ms of quiet, rich edits the source after 260 ms', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    vi.useFakeTimers();
    fixture.shell.setMode('mixed');
    expect(state(fixture).sourceText).toBe(NOTES);
    fixture.shell.sourceChanged('# Typed\n');
    vi.advanceTimersByTime(FLUSH_MS - 1);
    fixture.shell.sourceChanged('# Typed more\n');
    vi.advanceTimersByTime(FLUSH_MS - 1);
    expect(fixture.rich().getDocument().firstChild?.textContent).toBe('Notes');
    vi.advanceTimersByTime(1);
    expect(fixture.rich().getDocument().firstChild?.textContent).toBe('Typed more');
    fixture.rich().editBlock(0, 'Rich');
    vi.advanceTimersByTime(SYNC_MS - 1);
    expect(state(fixture).sourceText).toBe('# Typed more\n');
    vi.advanceTimersByTime(1);
    expect(state(fixture).sourceText).toBe('# Rich\n');
  });

  test('a source text that does not parse keeps the mode and the text', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    fixture.shell.setMode('source');
    const rich = fixture.rich();
    rich.setText = () => false;
    fixture.shell.sourceChanged('broken');
    fixture.shell.setMode('edit');
    expect(state(fixture)).toMatchObject({
      mode: 'source',
      parseFailed: true,
      sourceText: 'broken',
    });
    expect(state(fixture).status?.[0].key).toBe('app.parseFailed');
    expect(fixture.shell.currentText()).toBe('broken\n');
  });

  test('text saved in source mode reaches the rich editor when the mode changes', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    fixture.shell.setMode('source');
    fixture.shell.sourceChanged('# Saved in source\n');
    await fixture.shell.save(false);
    fixture.shell.setMode('edit');
    expect(fixture.rich().getDocument().firstChild?.textContent).toBe('Saved in source');
    expect(fixture.content('a.md')).toBe('# Saved in source\n');
  });

  test('toggling source returns to the last rich mode', async () => {
    const fixture = shellFixture({ 'a.md': NOTES });
    await opened(fixture, 'a.md');
    fixture.shell.setMode('browse');
    fixture.shell.toggleSource();
    expect(state(fixture).mode).toBe('source');
    fixture.shell.toggleSource();
    expect(state(fixture).mode).toBe('browse');
  });

  test('a plain-text file opens in source mode and refuses the rich modes', async () => {
    const fixture = shellFixture({ 'app.log': 'line\n' });
    await opened(fixture, 'app.log');
    expect(state(fixture)).toMatchObject({ mode: 'source', sourceText: 'line\n' });
    for (const id of ['mixedMode', 'editMode', 'browseMode']) {
      fixture.shell.run(id);
      expect(state(fixture).mode).toBe('source');
      expect(state(fixture).status?.[0].key).toBe('mode.plainTextLocked');
    }
  });

  test('the reference toggle needs a second Markdown tab', async () => {
    const fixture = shellFixture({ 'a.md': NOTES, 'b.txt': 'x' });
    await opened(fixture, 'a.md');
    await opened(fixture, 'b.txt');
    fixture.shell.setMode('edit');
    fixture.shell.activate(state(fixture).tabs[0].id);
    fixture.shell.toggleReference();
    expect(state(fixture).reference).toBeNull();
    expect(state(fixture).toast?.key).toBe('split.needTwoTabs');
  });

  test('the toast goes after 1600 ms', async () => {
    const fixture = shellFixture();
    vi.useFakeTimers();
    fixture.shell.toast('status.saved');
    vi.advanceTimersByTime(TOAST_MS - 1);
    expect(state(fixture).toast?.key).toBe('status.saved');
    vi.advanceTimersByTime(1);
    expect(state(fixture).toast).toBeNull();
  });
});
