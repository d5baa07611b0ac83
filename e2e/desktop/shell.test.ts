import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { Driver, HostRejection, temporaryFolder, type Session } from './harness';
import { requestClose, windowPid, windowWithTitle } from './shell-close-request';

// The shell services the desktop adapter calls directly: dialogs (answered
// from the test's queue), the window title, the vetoable close and the opener.

const folder = temporaryFolder();
const answers = join(folder.path, 'dialog-answers.txt');
const docs = join(folder.path, 'docs');
const existing = join(docs, 'existing.md');
let driver: Driver;

beforeAll(async () => {
  mkdirSync(docs);
  mkdirSync(join(docs, 'sub'));
  writeFileSync(existing, '# Existing\n');
  writeFileSync(join(docs, 'sub', 'inner.md'), 'inner\n');
  writeFileSync(answers, '');
  driver = await Driver.start({ env: { ZARVEL_TEST_DIALOG_ANSWERS: answers } });
});
afterAll(async () => {
  await driver?.stop();
  folder.remove();
});

async function withSession(body: (session: Session) => Promise<void>) {
  const session = await driver.session();
  await session.waitFor('return window.__zarvelHostAdapter !== undefined');
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

/**
 * A session whose window the test closes. A driven instance outlives its
 * window (it waits for the driver's next window), so it is ended by its id;
 * otherwise it would take over the next session's launch as a second instance.
 */
async function withClosingSession(title: string, body: (session: Session) => Promise<void>) {
  const session = await driver.session();
  await session.waitFor('return window.__zarvelHostAdapter !== undefined');
  await session.evaluate('await window.__zarvelHostAdapter.setTitle(args[0])', title);
  await waitUntil(async () => (await windowWithTitle(title)) !== null, 'the title is shown');
  const pid = await windowPid(title);
  try {
    await body(session);
  } finally {
    if (pid && driver.owns(pid)) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // already gone
      }
    }
    await session.close().catch(() => undefined);
  }
}

const withHost = <T>(session: Session, body: string, ...args: unknown[]) =>
  session.evaluate<T>(`const host = window.__zarvelHostAdapter; ${body}`, ...args);

const queueAnswers = (...lines: string[]) =>
  writeFileSync(answers, lines.map((line) => line + '\n').join(''));
const requests = () =>
  existsSync(answers + '.requests')
    ? readFileSync(answers + '.requests', 'utf8')
        .trim()
        .split('\n')
        .map((line) => JSON.parse(line))
    : [];

async function waitUntil(check: () => Promise<boolean>, what: string) {
  for (let attempt = 0; attempt < 100; attempt++) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`timed out waiting until ${what}`);
}

test('a chosen file is authorised before the page gets it; cancel gives null', async () => {
  await withSession(async (session) => {
    queueAnswers(existing, '<cancel>');
    const picked = await withHost(session, 'return host.pickTextFile()');
    expect(picked).toBe(existing);
    // No authorize_path from the page: the dialog already did it.
    expect(await withHost(session, 'return (await host.read(args[0])).content', existing)).toBe(
      '# Existing\n',
    );
    expect(await withHost(session, 'return host.pickTextFile()')).toBeNull();
    // An empty queue cancels too, rather than opening a dialog nobody can answer.
    expect(await withHost(session, 'return host.pickFolder()')).toBeNull();

    const [open] = requests();
    expect(open).toMatchObject({ operation: 'dialog.open', kind: 'file' });
    expect(open.filters).toHaveLength(2);
    expect(open.filters[0].extensions).toHaveLength(92);
    expect(open.filters[1].extensions).toEqual(['*']);
  });
});

test('a chosen folder covers everything below it', async () => {
  await withSession(async (session) => {
    queueAnswers(docs);
    expect(await withHost(session, 'return host.pickFolder()')).toBe(docs);
    const inner = join(docs, 'sub', 'inner.md');
    expect(await withHost(session, 'return (await host.read(args[0])).content', inner)).toBe(
      'inner\n',
    );
  });
});

test('save as: a new path can be written at once; a path in a missing folder fails', async () => {
  await withSession(async (session) => {
    const target = join(docs, 'saved.md');
    queueAnswers(target, join(folder.path, 'missing', 'x.md'));
    expect(
      await withHost(session, 'return host.pickSavePath(args[0])', join(docs, 'untitled.md')),
    ).toBe(target);
    await withHost(session, 'await host.write(args[0], "saved\\n")', target);
    expect(readFileSync(target, 'utf8')).toBe('saved\n');

    const failure = await withHost(session, 'return host.pickExportPath("a.pdf", "pdf")').then(
      () => null,
      (error: HostRejection) => error.value,
    );
    expect(failure).toMatchObject({ code: 'io', vars: { operation: 'canonicalizeParent' } });
    const [save, exported] = requests().slice(-2);
    expect(save).toMatchObject({
      operation: 'dialog.save',
      defaultPath: join(docs, 'untitled.md'),
      filters: [{ name: 'Markdown', extensions: ['md', 'markdown', 'mdown', 'mkd', 'txt'] }],
    });
    expect(exported.filters).toEqual([{ name: expect.any(String), extensions: ['pdf'] }]);
  });
});

test('a close request with a veto keeps the window open until the page closes it', async () => {
  const title = `Zarvel veto ${Date.now()}`;
  await withClosingSession(title, async (session) => {
    await withHost(
      session,
      `window.closeAsked = 0;
       await host.onCloseRequested(() => {
         window.closeAsked++;
         if (window.mayClose) host.closeWindow();
         return true;
       });`,
    );

    await requestClose(title);
    await session.waitFor('return window.closeAsked === 1');
    await requestClose(title);
    await session.waitFor('return window.closeAsked === 2');
    expect(await windowWithTitle(title)).not.toBeNull();

    // The page closes the window itself when it answers a request, as the
    // editor does once the user has chosen; no script of the driver is
    // waiting on the page when it goes.
    await session.execute('window.mayClose = true');
    await requestClose(title);
    await waitUntil(async () => (await windowWithTitle(title)) === null, 'the window is gone');
  });
});

test.each([
  ['no handler', ''],
  ['a handler that does not veto', 'await host.onCloseRequested(() => false);'],
  ['a handler that was stopped', '(await host.onCloseRequested(() => true))();'],
])('with %s a close request closes the window', async (_name, setup) => {
  const title = `Zarvel close ${Date.now()}`;
  await withClosingSession(title, async (session) => {
    await withHost(session, setup);
    await requestClose(title);
    await waitUntil(async () => (await windowWithTitle(title)) === null, 'the window is gone');
  });
});

test('the opener refuses anything but web and mail addresses', async () => {
  await withSession(async (session) => {
    for (const url of [
      'file:///etc/passwd',
      'javascript:alert(1)',
      '/usr/bin/xterm',
      'smb://host/share',
    ]) {
      const refused = await session
        .evaluate('return window.__ZARVEL__.shell("opener.openUrl", { url: args[0] })', url)
        .then(
          () => null,
          (error: HostRejection) => error.value,
        );
      expect(refused).toBe(`only http, https and mailto addresses are opened: ${url}`);
    }
  });
});

test('revealing a missing file fails not_found; an unknown shell operation is refused', async () => {
  await withSession(async (session) => {
    const missing = join(docs, 'nope.md');
    const failure = await withHost(session, 'return host.revealInFolder(args[0])', missing).then(
      () => null,
      (error: HostRejection) => error.value,
    );
    expect(failure).toMatchObject({ code: 'not_found', vars: { path: missing } });
    const refused = await session.evaluate('return window.__ZARVEL__.shell("window.fly")').then(
      () => null,
      (error: HostRejection) => error.value,
    );
    expect(refused).toBe('unknown shell operation window.fly');
  });
});

test('a reloaded page no longer holds close requests its predecessor asked for', async () => {
  const title = `Zarvel reload ${Date.now()}`;
  await withClosingSession(title, async (session) => {
    await withHost(
      session,
      `window.predecessor = true;
       await host.onCloseRequested(() => {
         sessionStorage.setItem('held', String(Number(sessionStorage.getItem('held')) + 1));
         return true;
       });`,
    );
    // The page before the reload holds a close request...
    await requestClose(title);
    await session.waitFor('return sessionStorage.getItem("held") === "1"');
    expect(await windowWithTitle(title)).not.toBeNull();

    // ...and the request sent once its successor has loaded (the predecessor's
    // variables are gone) reaches a page that asked for nothing: it closes.
    await session.reload();
    await session.waitFor(
      'return window.predecessor === undefined && window.__zarvelHostAdapter !== undefined',
    );
    expect(await session.execute('return sessionStorage.getItem("held")')).toBe('1');
    await requestClose(title);
    await waitUntil(async () => (await windowWithTitle(title)) === null, 'the window is gone');
  });
});
