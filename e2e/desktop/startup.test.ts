import { writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { Driver, HostRejection, launchAgain, temporaryFolder, type Session } from './harness';

let driver: Driver;
const folder = temporaryFolder();
const first = join(folder.path, 'first.md');
const second = join(folder.path, 'second.md');

beforeAll(async () => {
  writeFileSync(first, '# First\n');
  writeFileSync(second, '# Second\n');
  mkdirSync(join(folder.path, 'notes'));
  driver = await Driver.start();
});
afterAll(async () => {
  await driver?.stop();
  folder.remove();
});

async function withSession(args: string[], body: (session: Session) => Promise<void>) {
  const session = await driver.session(args);
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

/** The paths of the open tabs, as their tooltips show them. */
const openedPaths = (session: Session) =>
  session.execute<string[]>(
    'return Array.from(document.querySelectorAll(".md-tab"), (tab) => tab.getAttribute("title"))',
  );
const tabShown = 'return document.querySelectorAll(".md-tab").length > 0';

test('a file named at start is shown once and then no longer pending', async () => {
  await withSession([first], async (session) => {
    await session.waitFor(tabShown);
    expect(await openedPaths(session)).toEqual([first]);
    expect(await session.invoke('take_pending_open')).toBeNull();
    expect(
      await session.execute('return document.querySelector(".md-app").dataset.environment'),
    ).toBe('desktop');
  });
});

test.each([
  ['a folder', () => join(folder.path, 'notes')],
  ['a missing file', () => join(folder.path, 'missing.md')],
])('%s named at start leaves nothing pending', async (_, path) => {
  await withSession([path()], async (session) => {
    await session.waitFor('return document.querySelector(".md-landing") !== null');
    expect(await session.invoke('take_pending_open')).toBeNull();
    expect(await openedPaths(session)).toEqual([]);
  });
});

test('a second launch hands its file to the running instance', async () => {
  await withSession([], async (session) => {
    const launched = await launchAgain([second]);
    expect(launched.code).toBe(0);
    await session.waitFor(tabShown);
    expect(await openedPaths(session)).toEqual([second]);
    // Also kept until taken, in case the page was not listening yet.
    expect(await session.invoke('take_pending_open')).toBe(second);
    expect(await session.invoke('take_pending_open')).toBeNull();
  });
});

test('rejections reach the page as the exact plain texts', async () => {
  await withSession([], async (session) => {
    const cases: [string, Record<string, unknown>, string][] = [
      ['nope', {}, 'command nope not found'],
      ['fs_read', {}, 'command fs_read missing required key path'],
      [
        'fs_read',
        { path: 42 },
        'invalid args `path` for command `fs_read`: invalid type: integer `42`, expected a string',
      ],
      [
        'fs_write',
        { path: '/tmp/x.md', content: 'x', expectedMtime: 'soon' },
        'invalid args `expectedMtime` for command `fs_write`: invalid type: string "soon", expected i64',
      ],
    ];
    for (const [command, args, text] of cases) {
      const rejected = await session.invoke(command, args).then(
        () => undefined,
        (error: HostRejection) => error.value,
      );
      expect(rejected).toBe(text);
    }
    // Extra members are ignored.
    expect(await session.invoke('take_pending_open', { ignored: true })).toBeNull();
  });
});

test('without a display the program stops with the start-up failure and status 101', async () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const launched = await launchAgain([first], undefined, env);
  expect(launched.code).toBe(101);
  expect(launched.stderr).toMatch(/^Zarvel 启动失败: /);
});
