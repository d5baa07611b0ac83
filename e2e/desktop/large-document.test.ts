import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { Driver, temporaryFolder, type Session } from './harness';
import { generateBody } from '../../bench/markdown/generate';

// The real program with a 20 MB file (just under the default open limit): opened from the command
// line, scrolled to the middle, one paragraph edited with real key presses and saved; the file on disk
// then differs from the original only in that paragraph.

const folder = temporaryFolder();
const file = join(folder.path, `large-${process.pid}.md`);
const ORIGINAL = generateBody(20_000_000, { footnoteDefinitions: false });
// Short: every key press in a document this long costs the web view far more than in Chromium.
const MARK = 'QZX';

let driver: Driver;
let session: Session;

beforeAll(async () => {
  writeFileSync(file, ORIGINAL);
  const config = join(folder.path, 'config');
  mkdirSync(config);
  driver = await Driver.start({ env: { XDG_CONFIG_HOME: config } });
  session = await driver.session([file]);
}, 180000);
afterAll(async () => {
  await session?.close().catch(() => undefined);
  await driver?.stop();
  folder.remove();
});

function call(method: string, path: string, body?: unknown): Promise<any> {
  return driver.request(method, `/session/${session.id}${path}`, body);
}

/** Page code for the element that scrolls the rich pane. */
const SCROLLER = `(() => {
  let el = document.querySelector('.md-rich-pane .ProseMirror');
  while (el && !(el.scrollHeight > el.clientHeight + 10 && /auto|scroll/.test(getComputedStyle(el).overflowY)))
    el = el.parentElement;
  return el;
})()`;

async function keys(actions: { type: string; value: string }[]): Promise<void> {
  await call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await call('DELETE', '/actions');
}

const typeText = (text: string) =>
  keys(
    Array.from(text).flatMap((value) => [
      { type: 'keyDown', value },
      { type: 'keyUp', value },
    ]),
  );

test('a 20 MB document is edited in the middle and saved with only that paragraph changed', async () => {
  await session.waitFor(
    'return document.querySelector(".md-rich-pane .ProseMirror > p") !== null',
    120000,
  );
  await session.execute(`
    const el = ${SCROLLER};
    el.scrollTop = (el.scrollHeight - el.clientHeight) / 2;`);
  // A parsed paragraph near the viewport is brought to its middle and gets the caret, found and
  // placed in one step: parts above it may still be parsed (what the user sees stays in place). The
  // editor is told at once (as a click would), and typing waits until it reports the caret there.
  await session
    .waitFor(
      `const pane = document.querySelector('.md-rich-pane .ProseMirror');
       const state = window.__zarvelShell.getState();
       if (document.activeElement === pane && state.caret && state.totalLines > 0 &&
           state.caret.line > state.totalLines / 4 && state.caret.line < state.totalLines * 3 / 4)
         return true;
       for (const p of pane.querySelectorAll(':scope > p')) {
         const text = document.createTreeWalker(p, NodeFilter.SHOW_TEXT).nextNode();
         if (!text || text.textContent.length <= 10) continue;
         let r = p.getBoundingClientRect();
         if (r.bottom < -window.innerHeight || r.top > 2 * window.innerHeight) continue;
         if (r.top <= 80 || r.bottom >= window.innerHeight - 80) {
           p.scrollIntoView({ block: 'center' });
           r = p.getBoundingClientRect();
         }
         if (r.top > 80 && r.bottom < window.innerHeight - 80) {
           pane.focus();
           window.getSelection().collapse(text, 5);
           document.dispatchEvent(new Event('selectionchange'));
           return false;
         }
       }
       const el = ${SCROLLER};
       el.scrollTop += 120;
       return false;`,
      60000,
    )
    .catch(async (error) => {
      const facts = await session.execute(`
        const pane = document.querySelector('.md-rich-pane .ProseMirror');
        return JSON.stringify({ idle: typeof requestIdleCallback, children: pane.children.length,
          sources: pane.querySelectorAll('pre.md-source-section').length,
          paragraphs: pane.querySelectorAll(':scope > p').length, inner: window.innerHeight });`);
      throw new Error(`${String(error)}: ${facts}`);
    });
  // The parts were parsed by parse workers; on the page's thread only a few that the window showed
  // before a worker's tree for them was there.
  const parsing = String(
    await session.execute(`return JSON.stringify({
    worker: performance.getEntriesByName('sections:parse-in-worker').length,
    page: performance.getEntriesByName('sections:parse-on-page').length })`),
  );
  console.log(`parsed units: ${parsing}`);
  expect(JSON.parse(parsing).worker).toBeGreaterThan(0);
  expect(JSON.parse(parsing).page).toBeLessThan(10);
  const t0 = Date.now();
  // One request per key: each must be answered before the next is sent.
  for (const char of MARK) await typeText(char);
  console.log(`typed: ${Date.now() - t0} ms`);
  await session.waitFor('return window.__zarvelShell.getState().document.dirty === true', 30000);
  await keys([
    { type: 'keyDown', value: '\uE009' },
    { type: 'keyDown', value: 's' },
    { type: 'keyUp', value: 's' },
    { type: 'keyUp', value: '\uE009' },
  ]);
  await session.waitFor('return window.__zarvelShell.getState().document.dirty === false', 60000);

  const saved = readFileSync(file, 'utf8');
  expect(saved).not.toBe(ORIGINAL);
  let p = 0;
  while (p < ORIGINAL.length && p < saved.length && ORIGINAL[p] === saved[p]) p++;
  let s = 0;
  while (
    s < ORIGINAL.length - p &&
    s < saved.length - p &&
    ORIGINAL[ORIGINAL.length - 1 - s] === saved[saved.length - 1 - s]
  )
    s++;
  const from = ORIGINAL.lastIndexOf('\n', p - 1) + 1;
  let to = ORIGINAL.indexOf('\n', ORIGINAL.length - s);
  if (to < 0) to = ORIGINAL.length;
  const oldPart = ORIGINAL.slice(from, to);
  const newPart = saved.slice(from, saved.length - (ORIGINAL.length - to));
  expect(newPart).toContain(MARK);
  // One paragraph: no blank line inside the changed lines, in the middle of the file.
  expect(oldPart).not.toMatch(/\n[ \t]*\n/);
  expect(newPart).not.toMatch(/\n[ \t]*\n/);
  expect(from).toBeGreaterThan(ORIGINAL.length / 4);
  expect(from).toBeLessThan((ORIGINAL.length * 3) / 4);
}, 300000);

test('dragged to its very end, the document shows its last block at the bottom of the pane', async () => {
  // Far parts are drawn there at last, a little higher or lower than their estimates: the pane is
  // kept at the end all the same, as it would be for a short document.
  await session.execute(`
    const el = ${SCROLLER};
    window.__largeScroller = el;
    el.scrollTop = el.scrollHeight;`);
  const atEnd = `
    const el = window.__largeScroller;
    const last = document.querySelector('.md-rich-pane .ProseMirror').lastElementChild;
    const box = el.getBoundingClientRect();
    const r = last.getBoundingClientRect();
    return JSON.stringify({ end: el.scrollTop + el.clientHeight >= el.scrollHeight - 2,
      drawn: !last.classList.contains('md-block-placeholder') && !last.matches('pre.md-source-section'),
      shown: r.height > 0 && r.bottom <= box.bottom + 1 && r.bottom > box.top });`;
  await session
    .waitFor(
      `const s = JSON.parse((() => { ${atEnd} })()); return s.end && s.drawn && s.shown;`,
      30000,
    )
    .catch(async (error) => {
      throw new Error(`${String(error)}: ${String(await session.execute(atEnd))}`);
    });
}, 60000);
