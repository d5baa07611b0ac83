// The two engines the editor benchmark runs in, each as a way to get the application's page with
// the benchmark script in it: Debian's Chromium (driven by Playwright, the built application served
// to it) and the real program window (WebKitGTK, driven through WebKitWebDriver).
import { writeFileSync } from 'node:fs';
import type { Browser, CDPSession, Page } from 'playwright-core';
import { launchBrowser, startPreviewServer, type RunningServer } from '../../e2e/browser/harness';
import { Driver, type Session } from '../../e2e/desktop/harness';
import { keyActions } from '../../e2e/desktop/page-bundle';
import { benchText, type BenchCase } from './bench-texts';
import { GcLog } from './gc-log';

export type EngineName = 'Chromium' | 'WebKitGTK';

/** The memory figure an engine can give for its page. */
export interface MemoryGauge {
  /** What is measured, for the report. */
  what: string;
  /** Bytes now. */
  sample(): Promise<number>;
  /** Lets the engine collect garbage first, where it can be asked to. */
  collect(): Promise<void>;
}

/** One engine's way of running the benchmark page. */
export interface Runner {
  engine: EngineName;
  /** Evaluates an expression in the page and awaits its value. */
  evaluate<T>(expression: string): Promise<T>;
  /** Presses and releases one key, as the keyboard does. */
  press(key: string): Promise<void>;
  memory: MemoryGauge | null;
  close(): Promise<void>;
}

export interface Engine {
  name: EngineName;
  /** How often a long step's result is asked for, in ms. */
  pollMs: number;
  /** The application's page without a document. */
  blankPage(): Promise<Runner>;
  /** The application with the body of `which` open as the file `path` (written first where it is a file). */
  appWith(path: string, which: BenchCase): Promise<Runner>;
  stop(): Promise<void>;
}

// The program window's default size: Chromium's pages get the same.
const VIEWPORT = { width: 1200, height: 800 };

export async function chromiumEngine(script: string): Promise<Engine> {
  const [browser, server]: [Browser, RunningServer] = await Promise.all([
    launchBrowser(),
    startPreviewServer(),
  ]);
  async function appPage(): Promise<{ page: Page; cdp: CDPSession; runner: Runner }> {
    const context = await browser.newContext({ viewport: VIEWPORT });
    const page = await context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${server.url}/`);
    await page.waitForFunction(() => (window as any).__zarvelShell !== undefined, null, {
      timeout: 60000,
    });
    const cdp = await context.newCDPSession(page);
    // Through the protocol rather than a script element: the page's rules for scripts do not apply.
    const injected = await cdp.send('Runtime.evaluate', { expression: script });
    if (injected.exceptionDetails)
      throw new Error(`benchmark script: ${injected.exceptionDetails.exception?.description}`);
    const runner: Runner = {
      engine: 'Chromium',
      evaluate: async (expression) => {
        const value = await page.evaluate(expression);
        if (errors.length) throw new Error(`page error: ${errors.splice(0).join('; ')}`);
        return value as any;
      },
      press: (key) => page.keyboard.press(key === ' ' ? 'Space' : key),
      memory: {
        what: 'JS heap (CDP Runtime.getHeapUsage)',
        sample: async () => (await cdp.send('Runtime.getHeapUsage')).usedSize,
        collect: async () => {
          await cdp.send('HeapProfiler.collectGarbage');
        },
      },
      close: () => context.close(),
    };
    return { page, cdp, runner };
  }
  return {
    name: 'Chromium',
    pollMs: 50,
    blankPage: async () => (await appPage()).runner,
    appWith: async (path, which) => {
      const { runner } = await appPage();
      // The browser fallback reads documents from its own store: the body is generated into it.
      await runner.evaluate(
        `window.editorBench.run('app.writeToStore', ${JSON.stringify(path)}, ${JSON.stringify(which)})`,
      );
      await runner.evaluate(`window.editorBench.run('app.open', ${JSON.stringify(path)})`);
      return runner;
    },
    stop: async () => {
      await browser.close();
      await server.close();
    },
  };
}

export async function webkitEngine(script: string): Promise<Engine> {
  // The collector logs every collection of the page's heaps: how large they are is read from that.
  const gcLog = new GcLog();
  const driverOptions = {
    env: { JSC_logGC: 'basic' },
    errorLines: (line: string) => gcLog.take(line),
  };
  let driver = await Driver.start(driverOptions);
  /** A session; a driver that stopped answering (a session ended mid-call can take it down) is replaced. */
  async function startSession(args: string[]): Promise<Session> {
    try {
      return await driver.session(args);
    } catch (error) {
      if (!/ECONNREFUSED|ECONNRESET|no answer/.test(String(error))) throw error;
      await driver.stop().catch(() => undefined);
      driver = await Driver.start(driverOptions);
      return driver.session(args);
    }
  }
  async function programPage(args: string[]): Promise<Runner> {
    // The sessions before this one have ended, and their pages' heaps with them.
    gcLog.reset();
    const session: Session = await startSession(args);
    try {
      await session.waitFor('return window.__zarvelShell !== undefined', 60000);
      await session.execute(`${script}; return true;`);
    } catch (error) {
      await session.close().catch(() => undefined);
      throw error;
    }
    return {
      engine: 'WebKitGTK',
      evaluate: (expression) => session.evaluate(`return await (${expression});`),
      press: async (key) => {
        await driver.request('POST', `/session/${session.id}/actions`, {
          actions: keyActions(key),
        });
      },
      memory: {
        what: "JS heap of the page (the largest of its JavaScriptCore heaps, read from the collector's log)",
        // The largest the heaps were since the figure was last read: peaks between two readings
        // are seen too.
        sample: async () => gcLog.takeHighest(),
        collect: async () => undefined,
      },
      close: () => session.close(),
    };
  }
  return {
    name: 'WebKitGTK',
    pollMs: 200,
    blankPage: () => programPage([]),
    appWith: (path, which) => {
      writeFileSync(path, benchText(which));
      // Started with the file as its argument, as from a file manager or a terminal.
      return programPage([path]);
    },
    stop: () => driver.stop(),
  };
}
