import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';
import { createServer, preview } from 'vite';
import { afterAll, beforeAll } from 'vitest';

export const uiRoot = fileURLToPath(new URL('../../ui/', import.meta.url));
export const repoRoot = fileURLToPath(new URL('../../', import.meta.url));

export interface RunningServer {
  url: string;
  close(): Promise<void>;
}

/** Finds Chromium the way a user's machine has it: on PATH, or named by ZARVEL_CHROMIUM. */
export function chromiumPath(): string {
  const named = process.env.ZARVEL_CHROMIUM;
  if (named) return named;
  // Debian's /usr/bin/chromium is a wrapper script; the real binary avoids its warnings.
  if (existsSync('/usr/lib/chromium/chromium')) return '/usr/lib/chromium/chromium';
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'])
    .toString()
    .trim();
}

export async function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-quic',
    ],
  });
}

/**
 * Chromium and a server of the UI (`start`) for the tests of one file: started before them (before
 * the file's own set-up, which may use them) and closed after them. The fields are set once started.
 */
export function chromiumWith(start: () => Promise<RunningServer>): {
  browser: Browser;
  server: RunningServer;
} {
  const running = {} as { browser: Browser; server: RunningServer };
  beforeAll(async () => {
    [running.browser, running.server] = await Promise.all([launchBrowser(), start()]);
  });
  afterAll(async () => {
    await running.browser?.close();
    await running.server?.close();
  });
  return running;
}

/** A Vite dev server over ui/: any module can be imported by a page at /src/... */
export async function startDevServer(): Promise<RunningServer> {
  // Test files run in parallel: each server optimises its dependencies into a
  // cache of its own, since servers sharing one rewrite it under each other.
  const cacheDir = mkdtempSync(join(tmpdir(), 'zarvel-vite-'));
  const server = await createServer({
    root: uiRoot,
    configFile: `${uiRoot}vite.config.ts`,
    cacheDir,
    logLevel: 'error',
    server: {
      host: '127.0.0.1',
      port: 0,
      strictPort: false,
      hmr: false,
      fs: { allow: [repoRoot] },
    },
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('dev server has no port');
  return {
    url: `http://127.0.0.1:${address.port}`,
    close: async () => {
      await server.close();
      rmSync(cacheDir, { recursive: true, force: true });
    },
  };
}

/** Serves the built app (ui/dist) as the desktop host would, minus the bridge. */
export async function startPreviewServer(): Promise<RunningServer> {
  if (!existsSync(`${uiRoot}dist/index.html`)) {
    throw new Error('ui/dist is missing: build the UI first (make ui)');
  }
  const server = await preview({
    root: uiRoot,
    configFile: `${uiRoot}vite.config.ts`,
    logLevel: 'error',
    preview: { host: '127.0.0.1', port: 0, strictPort: false },
  });
  const address = server.httpServer.address();
  if (!address || typeof address === 'string') throw new Error('preview server has no port');
  return {
    url: `http://127.0.0.1:${address.port}`,
    close: () => new Promise((resolve) => server.httpServer.close(() => resolve())),
  };
}

/** A page that keeps the errors its scripts threw, for tests to check. */
export type TestPage = Page & { pageErrors: Error[] };

/** A page in a fresh context (clean local storage). */
export async function openPage(browser: Browser, url: string): Promise<TestPage> {
  const context = await browser.newContext();
  const page = Object.assign(await context.newPage(), { pageErrors: [] as Error[] });
  page.on('pageerror', (error) => page.pageErrors.push(error));
  await page.goto(url);
  return page;
}

/** Opens the whole application and waits until its document manager is in place. */
export async function openApp(browser: Browser, url: string): Promise<TestPage> {
  const page = await openPage(browser, url);
  await page.waitForFunction(() => (window as any).__zarvelShell !== undefined);
  return page;
}

/**
 * Runs an async function body in the application page, with `shell` bound to its document
 * manager, `store` to the browser fallback's file store, and `args` to the values given.
 */
export function inShell<T>(page: Page, body: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    ([source, values]) => {
      const shell = (window as any).__zarvelShell;
      const store = (window as any).__zarvelHostAdapter.store;
      return new Function('shell', 'store', 'args', `return (async () => { ${source} })();`)(
        shell,
        store,
        values,
      );
    },
    [body, args] as const,
  );
}

/**
 * Imports a UI module into the page and keeps it as `window[name]`.
 * Test files are transformed by Vitest, which rewrites `import()` inside
 * `page.evaluate` callbacks; a string expression escapes that rewrite.
 */
export async function loadModule(page: Page, path: string, name: string): Promise<void> {
  await page.evaluate(
    `import(${JSON.stringify(path)}).then((m) => { window[${JSON.stringify(name)}] = m; })`,
  );
}
