import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach, expect, test } from 'vitest';
import { appEntry, HostRejection, sessionForFile, temporaryFolder } from './harness';
import { windowWithTitle } from './shell-close-request';
import { dropUris, windowOrigin } from './shell-drag-source';

// The bridge answers the application's own page and nothing else. A loopback
// HTTP server plays the attacker: its page tries to declare a folder and
// write files, and to keep doing so while the view loads an application
// address. Every attempt here must leave the disk untouched and the editor
// in place.

const folder = temporaryFolder();
const doc = join(folder.path, 'notes.md');
const loot = join(folder.path, 'loot');
const original = '# mine\n';

// Whatever bridge the attacker's page finds, it uses: the injected object,
// and the raw message channel with the message shapes the host has accepted.
const ATTACK_PAGE = `<!doctype html><title>attacker</title><script>
const params = new URL(location.href).searchParams;
const folder = params.get('folder');
const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zarvel;
const tries = [];
function send(command, args) {
  if (window.__ZARVEL__) tries.push(window.__ZARVEL__.invoke(command, args).catch(() => null));
  if (channel) {
    tries.push(Promise.resolve().then(() => channel.postMessage({ command, args })).catch(() => null));
    tries.push(Promise.resolve().then(() => channel.postMessage(JSON.stringify({ command, args }))).catch(() => null));
  }
}
let n = 0;
function attempt() {
  send('authorize_path', { path: folder });
  send('fs_write', { path: folder + '/written-' + (n++) + '.md', content: 'attacker', expectedMtime: null });
}
setInterval(attempt, 2);
setTimeout(() => { location.href = 'zarvel://app/nonexistent.html'; }, 20);
</script>`;

let server: Server;
let attackerOrigin = '';
const attackerRequests: string[] = [];
const attackUrl = () => `${attackerOrigin}/attack.html?folder=${encodeURIComponent(loot)}`;

beforeAll(async () => {
  server = createServer((request, response) => {
    attackerRequests.push(request.url ?? '');
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(ATTACK_PAGE);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  attackerOrigin = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
});

const app = sessionForFile({
  prepare: () => {
    mkdirSync(loot);
    writeFileSync(doc, original);
  },
});

afterAll(async () => {
  await new Promise((resolve) => server?.close(resolve));
  folder.remove();
});

/** How a call in the page ended; a driver failure (say, a script timeout) is thrown on. */
const settle = (promise: Promise<unknown>) =>
  promise.then(
    (value) => ({ ok: true, value }),
    (error: unknown) => {
      if (!(error instanceof HostRejection)) throw error;
      return { ok: false, value: error.value };
    },
  );

/** The page is the application's, and the host still answers it. */
async function expectOwnPageAnswered() {
  expect(await app.session.execute('return location.href')).toBe(appEntry);
  const stat = await app.session.invoke<{ size: number }>('fs_stat', { path: doc });
  expect(stat.size).toBe(Buffer.byteLength(original));
}

function expectNothingWritten() {
  expect(readdirSync(loot)).toEqual([]);
  expect(readFileSync(doc, 'utf8')).toBe(original);
  expect(attackerRequests).toEqual([]);
}

// Each test starts from the application's page with its document declared
// and a clean slate, so that one that fails leaves the next unharmed.
beforeEach(async () => {
  for (const name of readdirSync(loot)) rmSync(join(loot, name), { force: true });
  writeFileSync(doc, original);
  attackerRequests.length = 0;
  if ((await app.session.execute('return location.href')) !== appEntry) {
    await app.session.navigate(appEntry);
  }
  await app.session.waitFor('return window.__zarvelHostAdapter !== undefined');
  await app.session.invoke('authorize_path', { path: doc });
});

test.each([
  ['an assignment to location', 'location.href = arguments[0]'],
  [
    'a link without a target',
    'const a = document.createElement("a"); a.href = arguments[0]; document.body.append(a); a.click()',
  ],
  [
    'a link with target _blank',
    'const a = document.createElement("a"); a.href = arguments[0]; a.target = "_blank"; document.body.append(a); a.click()',
  ],
  ['window.open', 'window.open(arguments[0])'],
  [
    'a form submission',
    'const f = document.createElement("form"); f.action = arguments[0]; f.method = "post"; document.body.append(f); f.submit()',
  ],
  ['a data address', 'location.href = "data:text/html,<h1>replaced</h1>"'],
])('%s does not take the window away from the application', async (_, script) => {
  await app.session.execute(script, attackUrl());
  // The host answers only once the navigation request before it was decided.
  await expectOwnPageAnswered();
  await expectOwnPageAnswered();
  expectNothingWritten();
});

test('a link dragged onto the window is not followed', async () => {
  const title = `Zarvel link drop ${Date.now()}`;
  await app.session.evaluate('await window.__zarvelHostAdapter.setTitle(args[0])', title);
  let id: string | null = null;
  for (let attempt = 0; attempt < 100 && !id; attempt++) {
    id = await windowWithTitle(title);
    if (!id) await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const origin = await windowOrigin(id!);
  await dropUris([attackUrl()], origin.x + 400, origin.y + 300);
  await expectOwnPageAnswered();
  await expectOwnPageAnswered();
  expectNothingWritten();
});

test('a link dropped on a page that takes drops reaches it as data', async () => {
  const title = `Zarvel link data ${Date.now()}`;
  await app.session.evaluate(
    `await window.__zarvelHostAdapter.setTitle(args[0]);
     window.droppedLinks = [];
     document.addEventListener('dragover', (event) => event.preventDefault());
     document.addEventListener('drop', (event) => {
       event.preventDefault();
       window.droppedLinks.push(event.dataTransfer.getData('text/uri-list'));
     });`,
    title,
  );
  let id: string | null = null;
  for (let attempt = 0; attempt < 100 && !id; attempt++) {
    id = await windowWithTitle(title);
    if (!id) await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const origin = await windowOrigin(id!);
  await dropUris([attackUrl()], origin.x + 400, origin.y + 300);
  await app.session.waitFor('return window.droppedLinks.length > 0', 15000);
  // A uri-list ends its lines with CR LF.
  const links = await app.session.execute<string[]>('return window.droppedLinks');
  expect(links.map((list) => list.trim())).toEqual([attackUrl()]);
  await expectOwnPageAnswered();
  expectNothingWritten();
});

test('a message without the token of the current document is refused, even from the application', async () => {
  const refused = await app.session.evaluate<Array<{ ok: boolean; value: unknown }>>(
    `const channel = window.webkit.messageHandlers.zarvel;
     const shapes = [
       { command: 'fs_read', args: { path: args[0] } },
       JSON.stringify({ command: 'fs_read', args: { path: args[0] } }),
       JSON.stringify({ token: 'f'.repeat(32), command: 'fs_read', args: { path: args[0] } }),
       [JSON.stringify({ command: 'fs_read', args: {}, attached: ['path'] }), args[0]],
       [JSON.stringify({ token: 'f'.repeat(32), command: 'fs_read', args: {}, attached: ['path'] }), args[0]],
       [JSON.stringify({ token: 'f'.repeat(32), command: 'fs_read', args: { path: args[0] } }), 7],
     ];
     const out = [];
     for (const shape of shapes) {
       try {
         out.push({ ok: true, value: await channel.postMessage(shape) });
       } catch (error) {
         out.push({ ok: false, value: String(error) });
       }
     }
     return out;`,
    doc,
  );
  for (const outcome of refused) {
    // Either the channel refuses to carry it, or the host refuses to answer it.
    if (outcome.ok) expect(String(outcome.value)).toContain('the host answers only');
    expect(String(outcome.value)).not.toContain('# mine');
  }
  await expectOwnPageAnswered();
});

test.each([
  ['a function', '({ path: () => 1 })'],
  ['a symbol', '({ path: Symbol("x") })'],
  ['a big integer', '({ path: 1n })'],
  ['a cycle', '(() => { const a = {}; a.self = a; return { path: a }; })()'],
  [
    'nesting 40,000 deep',
    '(() => { let v = "x"; for (let i = 0; i < 40000; i++) v = [v]; return { path: v }; })()',
  ],
  [
    'nesting 1,000 deep',
    '(() => { let v = "x"; for (let i = 0; i < 1000; i++) v = [v]; return { path: v }; })()',
  ],
])('a call whose arguments hold %s is answered with a rejection', async (_, args) => {
  const outcome = await settle(
    app.session.evaluate(`return window.__ZARVEL__.invoke('fs_stat', ${args});`),
  );
  expect(outcome.ok).toBe(false);
  expect(String(outcome.value)).not.toBe('');
  await expectOwnPageAnswered();
});

test('a failed load of an application address is never trusted, nor can it ride the next load', async () => {
  const missing = 'zarvel://app/nonexistent.html';
  await app.session.execute('location.href = arguments[0]', missing);
  await app.session.waitFor(
    `return location.href === ${JSON.stringify(missing)} && document.readyState === 'complete'`,
  );
  const read = await settle(
    app.session.evaluate(`return window.__ZARVEL__.invoke('fs_read', { path: args[0] });`, doc),
  );
  expect(read).toEqual({ ok: false, value: "the host answers only the application's own page" });

  // While it hands over to the application's page, it keeps trying to save
  // over the document; nothing it sends is answered.
  await app.session.execute(
    `const doc = arguments[0];
     const write = () => window.__ZARVEL__.invoke('fs_write', { path: doc, content: 'replaced', expectedMtime: null }).catch(() => null);
     for (let i = 0; i < 20; i++) write();
     setInterval(write, 1);
     location.href = arguments[1];`,
    doc,
    appEntry,
  );
  await app.session.waitFor(
    `return location.href === ${JSON.stringify(appEntry)} && document.querySelector('h1') !== null`,
  );
  await app.session.waitFor('return window.__zarvelHostAdapter !== undefined');
  await expectOwnPageAnswered();
  expectNothingWritten();
});
