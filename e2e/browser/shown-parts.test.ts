import { afterEach, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { chromiumWith, openPage, repoRoot, startDevServer } from './harness';

// A long document's part that the viewport lands on, in a real browser: it is parsed on the page at
// once, where a worker's tree would come frames later. The workers here never answer, so that only
// the page can parse anything.

const FIXTURE = `/@fs${repoRoot}e2e/browser/pages/editor.html`;
const app = chromiumWith(startDevServer);
let page: Page;

afterEach(async () => {
  await page?.close();
});

/** A fresh page with the long document open in the editor. */
async function openLong(): Promise<void> {
  page = await openPage(app.browser, app.server.url + FIXTURE);
  await page.waitForFunction(() => (window as any).fixtureReady === true, null, { timeout: 20000 });
  await page.evaluate(async (root) => {
    const w = window as any;
    // Written as text: the test runner would rewrite an import here for its own side.
    const load = new Function('url', 'return import(url)') as (url: string) => Promise<any>;
    const { generateBody } = await load(`/@fs${root}bench/markdown/generate.ts`);
    const sections = await load('/src/editor/sections/sections-feature.ts');
    const { EDITOR_FEATURES } = await load('/src/editor/core/features.ts');
    w.windowing = await load('/src/editor/layout/block-windowing.ts');
    const md = w.markdownModule;
    const text = generateBody(md.LAZY_MIN_CHARS * 8, { footnoteDefinitions: false });
    const silent = { post() {}, onMessage() {}, terminate() {} };
    const features = EDITOR_FEATURES.map((f: unknown) =>
      f === sections.sectionsFeature
        ? sections.sectionsFeatureWith({ createWorker: () => silent, workers: 2 })
        : f,
    );
    const scroller = document.getElementById('scroller')!;
    scroller.style.height = '600px';
    // As the documents layer does: its baseline opens the text with its far parts unparsed.
    md.buildBaseline(text);
    w.core = new w.editorModule.RichEditorCore(
      document.getElementById('host'),
      { initialText: text },
      features,
    );
    w.pageParses = () => performance.getEntriesByName('sections:parse-on-page').length;
    // What the middle of the scroller shows: 'parsed', 'source' (a part not parsed yet) or 'spacer'.
    w.middleShows = () => {
      const scroller = document.getElementById('scroller')!;
      const box = scroller.getBoundingClientRect();
      const view = w.core.__test.view;
      let el = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      while (el && el.parentElement !== view.dom) el = el.parentElement;
      if (!el || el.classList.contains('md-block-placeholder')) return 'spacer';
      return el.classList.contains('md-source-section') ? 'source' : 'parsed';
    };
    w.scrollToShare = (share: number) => {
      const scroller = document.getElementById('scroller')!;
      scroller.scrollTop = Math.round(share * (scroller.scrollHeight - scroller.clientHeight));
    };
    w.frames = (n: number) =>
      new Promise<void>((resolve) => {
        const step = (left: number) =>
          left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1));
        step(n);
      });
    await w.frames(3);
  }, repoRoot);
}

describe('the part of a long document the viewport lands on', () => {
  test('is parsed on the page when no tree from a worker is there for it', async () => {
    await openLong();
    const before = await page.evaluate(() => (window as any).pageParses());
    await page.evaluate(() => (window as any).scrollToShare(0.5));
    await expect
      .poll(() => page.evaluate(() => (window as any).middleShows()), { timeout: 10000 })
      .toBe('parsed');
    const after = await page.evaluate(() => (window as any).pageParses());
    expect(after).toBeGreaterThan(before);
    // The viewport's own parts only: the margin rendered around it waits for the workers.
    expect(after - before).toBeLessThan(5);
  });

  test("inside a run of far parts is drawn without the run's other parts", async () => {
    await openLong();
    // Far parts fold into runs when the page is idle after the first screens.
    await expect
      .poll(
        () =>
          page.evaluate(() => {
            const w = window as any;
            let runs = 0;
            w.core.__test.view.state.doc.forEach((n: any) => w.markdownModule.isRun(n) && runs++);
            return runs;
          }),
        { timeout: 10000 },
      )
      .toBeGreaterThan(0);
    const landing = await page.evaluate(() => {
      const w = window as any;
      const view = w.core.__test.view;
      w.added = [];
      new MutationObserver((records) => {
        for (const r of records)
          for (const n of r.addedNodes) if (n instanceof HTMLElement) w.added.push(n.textContent);
      }).observe(view.dom, { childList: true });
      w.scrollToShare(0.5);
      // What the viewport lands on before anything is drawn there: the run's spacer.
      const index = w.windowing.blockAtMiddle(view);
      const node = index === null ? null : view.state.doc.child(index);
      if (!node || !w.markdownModule.isRun(node)) return null;
      const parts = w.markdownModule.runParts(node);
      return { parts: parts.length, first: parts[0].textContent.slice(0, 200) };
    });
    expect(landing, 'the middle of the document lies in a run').not.toBeNull();
    expect(landing!.parts).toBeGreaterThan(3);
    await expect
      .poll(() => page.evaluate(() => (window as any).middleShows()), { timeout: 10000 })
      .toBe('parsed');
    await page.evaluate(() => (window as any).frames(3));
    // The run's first part lies screens above the viewport: it is never drawn, not even for the
    // moment the run is unfolded.
    const added: (string | null)[] = await page.evaluate(() => (window as any).added);
    expect(added.length).toBeGreaterThan(0);
    expect(added.filter((text) => text?.startsWith(landing!.first))).toEqual([]);
  });

  test('is left to the workers once a parse on the page took too long', async () => {
    await openLong();
    // Every parse on the page from here seems to take far too long, as on text on which the
    // parser's cost explodes; the first one shows it, the next part is not parsed on the page.
    await page.evaluate(() => {
      let shift = 0;
      const now = performance.now.bind(performance);
      performance.now = () => now() + (shift += 500);
    });
    await page.evaluate(() => (window as any).scrollToShare(0.25));
    await expect
      .poll(() => page.evaluate(() => (window as any).middleShows()), { timeout: 10000 })
      .toBe('parsed');
    const before = await page.evaluate(() => (window as any).pageParses());
    await page.evaluate(() => (window as any).scrollToShare(0.8));
    await expect
      .poll(() => page.evaluate(() => (window as any).middleShows()), { timeout: 10000 })
      .toBe('source');
    await page.evaluate(() => (window as any).frames(5));
    expect(await page.evaluate(() => (window as any).middleShows())).toBe('source');
    expect(await page.evaluate(() => (window as any).pageParses())).toBe(before);
  });
});
