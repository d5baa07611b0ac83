import { spawn, type ChildProcess } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { temporaryFolder, zarvelBinary } from './harness';
import { windowPid, windowWithTitle } from './shell-close-request';

// The web process of the page dies (killed by its id here, as the system's
// memory killer would): the host loads the page again in the same window,
// the new page learns why and says so. The program runs on its own, not
// driven, because the driver ends its session when the page crashes; what
// the page says reaches the program's output.

const folder = temporaryFolder();
const doc = join(folder.path, 'note.md');
let program: ChildProcess | undefined;
afterAll(() => {
  if (program?.pid && program.exitCode === null) program.kill('SIGTERM');
  folder.remove();
});

/** Process ids of the WebKit web processes below a process, read from /proc. */
function webProcessesBelow(pid: number): number[] {
  const found: number[] = [];
  const visit = (parent: number) => {
    let tasks: string[] = [];
    try {
      tasks = readdirSync(`/proc/${parent}/task`);
    } catch {
      return;
    }
    for (const task of tasks) {
      let children = '';
      try {
        children = readFileSync(`/proc/${parent}/task/${task}/children`, 'utf8');
      } catch {
        continue;
      }
      for (const child of children.split(/\s+/).filter(Boolean).map(Number)) {
        let name = '';
        try {
          name = readFileSync(`/proc/${child}/comm`, 'utf8').trim();
        } catch {
          continue;
        }
        if (name.startsWith('WebKitWebProces')) found.push(child);
        visit(child);
      }
    }
  };
  visit(pid);
  return found;
}

async function until<T>(what: string, probe: () => T | Promise<T>, timeoutMs = 20000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test('a killed web process is followed by a fresh page in the same window, which tells the user', async () => {
  writeFileSync(doc, '# note\n');
  let output = '';
  program = spawn(zarvelBinary, [doc], {
    env: { ...process.env, ZARVEL_CONSOLE: '1' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  program.stdout!.setEncoding('utf8');
  program.stdout!.on('data', (chunk: string) => (output += chunk));
  program.stderr!.setEncoding('utf8');
  program.stderr!.on('data', (chunk: string) => (output += chunk));

  await until('the page', () => output.includes('page loaded, trusted: zarvel://app/index.html'));
  await until('the window', () => windowWithTitle('Zarvel'));
  expect(await windowPid('Zarvel')).toBe(program.pid);
  const first: number[] = await until('the web process', () => {
    const found = webProcessesBelow(program!.pid!);
    return found.length ? found : null;
  }).then((found) => found ?? []);
  for (const pid of first) process.kill(pid, 'SIGKILL');

  await until('the new page to tell of the restart', () =>
    output.includes('the page was loaded again after its web process ended (crashed)'),
  );
  // The same window, a new web process, and the program still running.
  expect(await windowWithTitle('Zarvel')).not.toBeNull();
  expect(program.exitCode).toBeNull();
  const second = webProcessesBelow(program.pid!);
  expect(second.length).toBeGreaterThan(0);
  expect(second.some((pid) => first.includes(pid))).toBe(false);
});
