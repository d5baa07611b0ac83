import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll } from 'vitest';

// Drives the real `zarvel` binary through WebKitWebDriver (W3C WebDriver over
// plain HTTP on loopback). Run under Xvfb and a private session bus.

export const repoRoot = fileURLToPath(new URL('../../', import.meta.url));
export const zarvelBinary = process.env.ZARVEL_BINARY ?? join(repoRoot, 'build/host/zarvel');
export const appEntry = 'zarvel://app/index.html';

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => resolve(typeof address === 'object' && address ? address.port : 0));
    });
  });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const requestTimeoutMs = 30000;

/**
 * A process this suite started (the driver's children and theirs), known by
 * its id and its start time, so an id the system has since given to another
 * program is never mistaken for it.
 */
interface StartedProcess {
  pid: number;
  startTime: string;
}

/** The fields of /proc/<pid>/stat after the command name, or null once it is gone. */
function statFields(pid: number): string[] | null {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name may hold spaces and parentheses: the fields follow the last ")".
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  } catch {
    return null;
  }
}
// Indexes into statFields: state, parent id and start time (fields 3, 4 and 22).
const STATE = 0;
const PARENT = 1;
const START_TIME = 19;

/** Every process below `root` now, children before grandchildren. */
function descendantsOf(root: number): StartedProcess[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const fields = statFields(Number(entry));
    if (!fields) continue;
    const parent = Number(fields[PARENT]);
    const siblings = children.get(parent);
    if (siblings) siblings.push(Number(entry));
    else children.set(parent, [Number(entry)]);
  }
  const found: StartedProcess[] = [];
  const queue = [...(children.get(root) ?? [])];
  for (let pid = queue.shift(); pid !== undefined; pid = queue.shift()) {
    const fields = statFields(pid);
    if (!fields) continue;
    found.push({ pid, startTime: fields[START_TIME] });
    queue.push(...(children.get(pid) ?? []));
  }
  return found;
}

/** Whether the process still runs as the one recorded (an exited, unreaped one does not). */
function isRunning(started: StartedProcess): boolean {
  const fields = statFields(started.pid);
  return fields !== null && fields[START_TIME] === started.startTime && fields[STATE] !== 'Z';
}

/** Whether a process with this id runs (an exited, unreaped one does not). */
export function processIsRunning(pid: number): boolean {
  const fields = statFields(pid);
  return fields !== null && fields[STATE] !== 'Z';
}

/** Waits for these processes to end, and ends those that linger, by their ids. */
async function endProcesses(processes: StartedProcess[]): Promise<void> {
  const deadline = Date.now() + 5000;
  while (processes.some(isRunning) && Date.now() < deadline) await sleep(50);
  for (const started of processes) {
    if (!isRunning(started)) continue;
    try {
      process.kill(started.pid, 'SIGKILL');
    } catch {
      // gone meanwhile
    }
  }
}

export interface DriverOptions {
  /** Extra environment for the driver and so for the program it starts. */
  env?: Record<string, string>;
  /** Takes what the driver and the programs below it write to their error output, line by
   *  line; the lines it returns false for are passed on to this process's own. */
  errorLines?: (line: string) => boolean;
}

/** A WebKitWebDriver process that starts `zarvel --automation` for each session. */
export class Driver {
  /** Every process seen below the driver: the instances it started and their helpers. */
  private readonly started = new Map<string, StartedProcess>();

  private constructor(
    private readonly process: ChildProcess,
    readonly url: string,
    private readonly profile: string,
  ) {}

  /**
   * Records the processes below the driver now and returns those recorded
   * so far that still run. Taken while they are still the driver's: one whose
   * parent has ended is handed to another parent and can no longer be traced.
   */
  ownProcesses(): StartedProcess[] {
    if (this.process.pid !== undefined) {
      for (const found of descendantsOf(this.process.pid)) {
        this.started.set(`${found.pid}:${found.startTime}`, found);
      }
    }
    return [...this.started.values()].filter(isRunning);
  }

  /** Whether this process id is one of the processes the driver started. */
  owns(pid: number): boolean {
    return this.ownProcesses().some((started) => started.pid === pid);
  }

  /** Ends the instances the driver started, once they had time to exit. */
  endOwnProcesses(): Promise<void> {
    return endProcesses(this.ownProcesses());
  }

  static async start(options: DriverOptions = {}): Promise<Driver> {
    if (!existsSync(zarvelBinary))
      throw new Error(`no host binary at ${zarvelBinary}: build it first`);
    const port = await freePort();
    // A profile of the driver's own: the page's stored settings, the web
    // view's data and the recent list never come from, or reach, the user's
    // own or another test file's.
    const profile = mkdtempSync(join(tmpdir(), 'zarvel-profile-'));
    const child = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env: {
        ...process.env,
        XDG_CONFIG_HOME: join(profile, 'config'),
        XDG_DATA_HOME: join(profile, 'data'),
        XDG_CACHE_HOME: join(profile, 'cache'),
        ...options.env,
      },
      stdio: ['ignore', 'ignore', options.errorLines ? 'pipe' : 'inherit'],
    });
    const take = options.errorLines;
    if (take && child.stderr) {
      let rest = '';
      child.stderr.setEncoding('utf8');
      child.stderr.on('data', (chunk: string) => {
        const lines = (rest + chunk).split('\n');
        rest = lines.pop() ?? '';
        for (const line of lines) if (!take(line)) process.stderr.write(line + '\n');
      });
    }
    const driver = new Driver(child, `http://127.0.0.1:${port}`, profile);
    for (let attempt = 0; attempt < 100; attempt++) {
      try {
        await driver.request('GET', '/status');
        return driver;
      } catch {
        // not listening yet
      }
      await sleep(100);
    }
    child.kill();
    throw new Error('WebKitWebDriver did not start');
  }

  /** One WebDriver call; a fresh connection each time so nothing outlives the suite. */
  request(method: string, path: string, body?: unknown): Promise<any> {
    const payload = body === undefined ? undefined : JSON.stringify(body);
    return new Promise((resolve, reject) => {
      const call = httpRequest(
        this.url + path,
        {
          method,
          agent: false,
          headers: payload
            ? {
                'Content-Type': 'application/json',
                'Content-Length': Buffer.byteLength(payload),
              }
            : {},
        },
        (response) => {
          let text = '';
          response.setEncoding('utf8');
          response.on('data', (chunk) => (text += chunk));
          response.on('end', () => {
            const parsed = JSON.parse(text) as { value: any };
            if ((response.statusCode ?? 500) >= 400) {
              reject(
                new Error(`${method} ${path}: ${parsed.value?.error}: ${parsed.value?.message}`),
              );
            } else {
              resolve(parsed.value);
            }
          });
        },
      );
      call.on('error', reject);
      // A driver that stops answering fails the test instead of hanging the suite.
      call.setTimeout(requestTimeoutMs, () =>
        call.destroy(new Error(`${method} ${path}: no answer within ${requestTimeoutMs} ms`)),
      );
      call.end(payload);
    });
  }

  /** Starts the program with these arguments (after `--automation`) and opens the UI. */
  async session(args: string[] = []): Promise<Session> {
    const created = await this.request('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': {
            binary: zarvelBinary,
            args: ['--automation', ...args],
          },
        },
      },
    });
    const session = new Session(this, created.sessionId);
    await session.navigate(appEntry);
    await session.waitFor('return document.querySelector("h1") !== null');
    this.ownProcesses(); // the instance and its web process, while they are the driver's
    return session;
  }

  async stop(): Promise<void> {
    const instances = this.ownProcesses();
    if (this.process.exitCode === null && this.process.signalCode === null) {
      const exited = new Promise((resolve) => this.process.once('exit', resolve));
      this.process.kill();
      const forced = setTimeout(() => this.process.kill('SIGKILL'), 3000);
      await exited;
      clearTimeout(forced);
    }
    await endProcesses(instances);
    rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Session {
  constructor(
    private readonly driver: Driver,
    readonly id: string,
  ) {}

  navigate(url: string): Promise<void> {
    return this.driver.request('POST', `/session/${this.id}/url`, { url });
  }

  /** Reloads the page, as the user's reload does; returns once the new page has loaded. */
  reload(): Promise<void> {
    return this.driver.request('POST', `/session/${this.id}/refresh`, {});
  }

  /** Runs a function body in the page; `arguments` holds `args`. */
  execute<T = unknown>(script: string, ...args: unknown[]): Promise<T> {
    return this.driver.request('POST', `/session/${this.id}/execute/sync`, {
      script,
      args,
    });
  }

  /**
   * Awaits an async expression in the page: `script` is the body of an async
   * function that receives `args` as `args` and returns the value.
   */
  evaluate<T = unknown>(script: string, ...args: unknown[]): Promise<T> {
    const body = `const done = arguments[arguments.length - 1];
      const args = Array.from(arguments).slice(0, -1);
      (async () => { ${script} })().then(
        (value) => done({ ok: true, value }),
        (error) => done({ ok: false, error: error instanceof Error ? String(error) : error }));`;
    return this.driver
      .request('POST', `/session/${this.id}/execute/async`, {
        script: body,
        args,
      })
      .then((result: { ok: boolean; value?: T; error?: unknown }) => {
        if (result.ok) return result.value as T;
        throw new HostRejection(result.error);
      });
  }

  /** Calls a host command through the page's bridge. */
  invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return this.evaluate<T>(`return window.__ZARVEL__.invoke(args[0], args[1]);`, command, args);
  }

  /** Polls a function body until it returns something truthy. */
  async waitFor<T = unknown>(script: string, timeoutMs = 10000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.execute<T>(script);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for: ${script}`);
      await sleep(50);
    }
  }

  async screenshot(): Promise<Buffer> {
    // The driver's screenshot waits for the window's next drawing, and a page drawn on the
    // processor draws only what changed: a still page would never give it one. A pixel no one can
    // see is changed for a moment, so that there is a drawing to take.
    await this.execute(`
      const dot = document.createElement('div');
      dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;background:rgba(0,0,0,0)';
      document.documentElement.append(dot);
      let frames = 0;
      const step = () => {
        dot.style.background = frames % 2 ? 'rgba(0,0,0,0)' : 'rgba(0,0,0,0.004)';
        if (++frames < 30) setTimeout(() => requestAnimationFrame(step), 30);
        else dot.remove();
      };
      setTimeout(() => requestAnimationFrame(step), 30);`);
    return Buffer.from(
      await this.driver.request('GET', `/session/${this.id}/screenshot`),
      'base64',
    );
  }

  async close(): Promise<void> {
    this.driver.ownProcesses();
    try {
      await this.driver.request('DELETE', `/session/${this.id}`);
    } finally {
      // The program is single-instance: one left running would take over the
      // next session's launch and that session would never start.
      await this.driver.endOwnProcesses();
    }
  }
}

/** What a command's promise rejected with: a HostError record or a plain text. */
export class HostRejection extends Error {
  constructor(readonly value: unknown) {
    super(typeof value === 'string' ? value : JSON.stringify(value));
  }
}

/** Starts the program again, as a user's second launch would, and waits for it to exit. */
export async function launchAgain(
  args: string[],
  cwd?: string,
  env: NodeJS.ProcessEnv = process.env,
): Promise<{ code: number | null; stderr: string }> {
  return new Promise((resolve, reject) => {
    const child = spawn(zarvelBinary, args, {
      cwd,
      env,
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderr = '';
    child.stderr!.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill(), 15000);
    child.once('error', reject);
    child.once('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, stderr });
    });
  });
}

/** A temporary folder that is removed after the test file. */
export function temporaryFolder(): { path: string; remove(): void } {
  const path = mkdtempSync(join(tmpdir(), 'zarvel-e2e-'));
  return { path, remove: () => rmSync(path, { recursive: true, force: true }) };
}

/**
 * One driven session shared by a whole test file, started before its tests
 * (after `prepare`, which writes the files they need) and ended after them.
 */
export function sessionForFile(options: DriverOptions & { prepare?: () => void } = {}): {
  driver: Driver;
  session: Session;
} {
  const fixture = {} as { driver: Driver; session: Session };
  beforeAll(async () => {
    options.prepare?.();
    fixture.driver = await Driver.start(options);
    fixture.session = await fixture.driver.session();
    await fixture.session.waitFor('return window.__zarvelHostAdapter !== undefined');
  });
  afterAll(async () => {
    await fixture.session?.close();
    await fixture.driver?.stop();
  });
  return fixture;
}
