// The Markdown engine in real Chromium: the guarded parse in a real Web Worker, and the HTML allowlist
// with the page's own parser judging its output.
import { beforeAll, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { chromiumWith, loadModule, openPage, startDevServer } from './harness';

let page: Page;

const app = chromiumWith(startDevServer);
beforeAll(async () => {
  page = await openPage(app.browser, app.server.url + '/');
  await loadWithRetry('/src/markdown/index.ts', 'md');
  await loadWithRetry('/src/markdown/pathological.ts', 'patho');
}, 120_000);

// The dev server optimises newly seen dependencies on first use and answers imports made meanwhile with
// "outdated"; loading again after it settles works, so the load is tried again until it does.
async function loadWithRetry(path: string, name: string): Promise<void> {
  const deadline = Date.now() + 60_000;
  for (;;) {
    try {
      await loadModule(page, path, name);
      return;
    } catch (error) {
      if (Date.now() > deadline) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
      await page.reload();
    }
  }
}

test('an ordinary document opens through the worker and saves unchanged', async () => {
  const result = await page.evaluate(async () => {
    const md = (window as any).md;
    const body =
      '# Title\r\n\r\nText with *marks*, $x$, &copy; &notit; &amp; and 中文.\r\n\r\n- a\r\n- b\r\n';
    const opened = await md.buildBaselineGuarded(body);
    const style = md.detectMarkdownStyle(body);
    return {
      ok: opened.ok,
      same:
        JSON.stringify(opened.doc.toJSON()) ===
        JSON.stringify(md.markdownToDocument(body).toJSON()),
      written: md.serializeIncremental(opened.doc, opened.baseline, style) === body,
    };
  });
  expect(result).toEqual({ ok: true, same: true, written: true });
});

test('small inputs of every pathological family parse correctly in the worker', async () => {
  const results = await page.evaluate(async () => {
    const { md, patho } = window as any;
    const out: [string, boolean, boolean][] = [];
    for (const family of patho.PATHOLOGICAL_FAMILIES) {
      const body = family.make(family.small);
      const opened = await md.buildBaselineGuarded(body);
      const same =
        opened.ok &&
        JSON.stringify(opened.doc.toJSON()) ===
          JSON.stringify(md.markdownToDocument(body).toJSON());
      out.push([family.name, opened.ok, same]);
    }
    return out;
  });
  for (const [name, ok, same] of results) expect([name, ok, same]).toEqual([name, true, true]);
});

test('large pathological inputs are given up at the deadline while the page stays responsive', async () => {
  const results = await page.evaluate(async () => {
    const { md, patho } = window as any;
    const out: {
      name: string;
      ok: boolean;
      reason: string;
      elapsed: number;
      deadline: number;
      ticks: number;
    }[] = [];
    for (const family of patho.PATHOLOGICAL_FAMILIES) {
      const body = family.make(family.large);
      const deadline = md.parseDeadline(body.length);
      let ticks = 0;
      const timer = setInterval(() => ticks++, 50);
      // The deadline counts from when the worker is ready; loading it is not parsing.
      const parsed = await md.guardedParse(body);
      clearInterval(timer);
      out.push({
        name: family.name,
        ok: parsed.ok,
        reason: parsed.reason,
        elapsed: parsed.elapsedMs,
        deadline,
        ticks,
      });
    }
    return out;
  });
  for (const r of results) {
    expect(r.ok, r.name).toBe(false);
    expect(r.reason, r.name).toBe('timeout');
    expect(r.elapsed, r.name).toBeLessThan(r.deadline + 1000);
    // The main thread kept running timers while the worker was busy.
    expect(r.ticks, r.name).toBeGreaterThan((r.deadline / 50) * 0.5);
  }
}, 120_000);

test('sanitised hostile HTML is inert in a live page', async () => {
  const result = await page.evaluate(() => {
    const md = (window as any).md;
    (window as any).__pwned = 0;
    const hostile = [
      '<img src="x" onerror="window.__pwned++">',
      '<a href="javascript:window.__pwned++">a</a>',
      '<a href="&#106;avascript:window.__pwned++">a</a>',
      '<a href="java&#x09;script:window.__pwned++">a</a>',
      '<div style="background:url(javascript:window.__pwned++)">x</div>',
      '<svg onload="window.__pwned++"></svg>',
      '<p>ok</p><script>window.__pwned++</script>',
      '<details open ontoggle="window.__pwned++"><summary>s</summary>x</details>',
      '<p title="</p><img src=x onerror=window.__pwned++>">t</p>',
      '<!--><img src=x onerror=window.__pwned++>-->',
    ];
    const host = document.createElement('div');
    document.body.append(host);
    const outputs: (string | null)[] = [];
    for (const html of hostile) {
      const safe = md.sanitizeHtml(html, 'block');
      outputs.push(safe);
      if (safe !== null) host.insertAdjacentHTML('beforeend', safe);
    }
    for (const a of host.querySelectorAll('a')) a.click();
    const handlers = [...host.querySelectorAll('*')].flatMap((el) =>
      [...el.attributes].filter((a) => a.name.startsWith('on')),
    );
    // Controls: elements of the kinds that survive, with live handlers, added
    // and clicked after the sanitised ones. Once all three have fired, what the
    // sanitised ones could have set off (a failed image, a toggle, a link) has
    // had its turn.
    (window as any).__control = new Set();
    const controls = document.createElement('div');
    document.body.append(controls);
    controls.innerHTML =
      `<img src="x" onerror="window.__control.add('error')">` +
      `<details open ontoggle="window.__control.add('toggle')"><summary>s</summary>x</details>` +
      `<a href="javascript:window.__control.add('link')">c</a>`;
    controls.querySelector('a')!.click();
    return { outputs, handlers: handlers.length };
  });
  await page.waitForFunction(() => (window as any).__control.size === 3);
  expect(await page.evaluate(() => (window as any).__pwned)).toBe(0);
  expect(result.handlers).toBe(0);
  expect(result.outputs).toEqual([
    '<img src="x" referrerpolicy="no-referrer">',
    '<a>a</a>',
    '<a>a</a>',
    '<a>a</a>',
    '<div>x</div>',
    null,
    null,
    '<details open><summary>s</summary>x</details>',
    '<p title="&lt;/p&gt;&lt;img src=x onerror=window.__pwned++&gt;">t</p>',
    null,
  ]);
});
