import { mkdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { Driver, temporaryFolder, type Session } from './harness';
import { requestClose, windowPid, windowWithTitle } from './shell-close-request';

// The real program with real files: a document named on the command line is edited in the rich
// editor with real key presses, saved, changed from outside and closed with unsaved work.

const folder = temporaryFolder();
const name = `notes-${process.pid}.md`;
const file = join(folder.path, name);
const ORIGINAL =
  '---\r\ntitle: Field notes\r\ntags: [a, b]\r\n---\r\n\r\n# Field notes\r\n\r\nKept  *exactly*   as   typed.\r\n\r\nSecond paragraph.\r\n\r\n* star bullet\r\n* another\r\n';

let driver: Driver;
let session: Session;
let pid: number | null = null;

beforeAll(async () => {
  writeFileSync(file, ORIGINAL);
  // A configuration folder of its own, so the user's recent list is not touched.
  const config = join(folder.path, 'config');
  mkdirSync(config);
  driver = await Driver.start({ env: { XDG_CONFIG_HOME: config } });
  session = await driver.session([file]);
  await session.waitFor('return document.querySelector(".md-editor p") !== null');
  // The window is titled with the document's name.
  for (let attempt = 0; attempt < 100 && !(await windowWithTitle(name)); attempt++)
    await new Promise((resolve) => setTimeout(resolve, 50));
  pid = await windowPid(name);
  expect(pid).not.toBeNull();
});
afterAll(async () => {
  // The window holds unsaved work and would ask: its process is ended by its id.
  if (pid) {
    try {
      process.kill(pid, 'SIGTERM');
    } catch {
      // already gone
    }
  }
  await session?.close().catch(() => undefined);
  await driver?.stop();
  folder.remove();
});

const KEY = { control: '\uE009', shift: '\uE008', home: '\uE011' };

function call(method: string, path: string, body?: unknown): Promise<any> {
  return driver.request(method, `/session/${session.id}${path}`, body);
}

/** Clicks the centre of the element, as a user's mouse would. */
async function click(selector: string): Promise<void> {
  const element = await call('POST', '/element', { using: 'css selector', value: selector });
  await call('POST', `/element/${Object.values(element)[0]}/click`, {});
}

/** Presses keys in order; a chord is held modifiers around one key. */
async function press(...chords: string[][]): Promise<void> {
  const actions: { type: string; value: string }[] = [];
  for (const chord of chords) {
    for (const key of chord) actions.push({ type: 'keyDown', value: key });
    for (const key of [...chord].reverse()) actions.push({ type: 'keyUp', value: key });
  }
  await call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await call('DELETE', '/actions');
}

const type = (text: string) => press(...Array.from(text, (char) => [char]));
const disk = () => readFileSync(file, 'utf8');

async function waitForDisk(expected: string): Promise<void> {
  for (let attempt = 0; attempt < 200; attempt++) {
    if (disk() === expected) return;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  expect(disk()).toBe(expected);
}

/** Puts the caret at the start of the paragraph and types there. */
async function typeAtParagraphStart(selector: string, text: string): Promise<void> {
  await click(selector);
  await press([KEY.home]);
  await type(text);
}

test('the application style sheet applies', async () => {
  expect(
    await session.execute('return getComputedStyle(document.querySelector(".md-toolbar")).display'),
  ).toBe('flex');
});

test('an edited paragraph is the only change on disk; CRLF and front matter stay', async () => {
  await typeAtParagraphStart('.md-editor p:nth-of-type(2)', 'New ');
  await session.waitFor('return document.querySelector(".md-tab.is-dirty") !== null');
  await press([KEY.control, 's']);
  await waitForDisk(ORIGINAL.replace('Second paragraph.', 'New Second paragraph.'));
  await session.waitFor('return document.querySelector(".md-tab.is-dirty") === null');
});

test('an outside change asks; keep, then save meets the conflict banner, and overwrite writes', async () => {
  const outside = ORIGINAL.replace('# Field notes', '# Changed outside');
  writeFileSync(file, outside);
  const later = new Date(Date.now() + 5000);
  utimesSync(file, later, later);
  await session.waitFor(
    'return document.querySelector(".md-dialog[data-question=reload]") !== null',
  );
  await click('.md-dialog button[data-answer=keep]');
  await session.waitFor('return document.querySelector(".md-dialog") === null');

  await typeAtParagraphStart('.md-editor p:nth-of-type(1)', 'Still ');
  await press([KEY.control, 's']);
  await session.waitFor(
    'return document.querySelector(".md-conflict[data-conflict=modified]") !== null',
  );
  expect(disk()).toBe(outside);
  await click('.md-conflict button[data-action=overwrite]');
  await waitForDisk(
    ORIGINAL.replace('Kept  *exactly*', 'Still Kept  *exactly*').replace(
      'Second paragraph.',
      'New Second paragraph.',
    ),
  );
  await session.waitFor('return document.querySelector(".md-conflict") === null');
});

test('undo and redo reach across a save', async () => {
  const saved = disk();
  await typeAtParagraphStart('.md-editor p:nth-of-type(2)', 'X');
  await press([KEY.control, 's']);
  await waitForDisk(saved.replace('New Second', 'XNew Second'));
  await press([KEY.control, 'z']);
  await session.waitFor(
    'return document.querySelectorAll(".md-editor p")[1].textContent.startsWith("New Second")',
  );
  await press([KEY.control, KEY.shift, 'z']);
  await session.waitFor(
    'return document.querySelectorAll(".md-editor p")[1].textContent.startsWith("XNew Second")',
  );
});

test('closing the window with unsaved work asks, and cancel keeps the window', async () => {
  await typeAtParagraphStart('.md-editor p:nth-of-type(2)', 'Unsaved ');
  await session.waitFor('return document.querySelector(".md-tab.is-dirty") !== null');
  await requestClose(name);
  await session.waitFor(
    'return document.querySelector(".md-dialog[data-question=unsaved]") !== null',
  );
  await click('.md-dialog button[data-answer=cancel]');
  await session.waitFor('return document.querySelector(".md-dialog") === null');
  expect(await windowWithTitle(name)).not.toBeNull();
  expect(await session.execute('return document.querySelector(".md-tab.is-dirty") !== null')).toBe(
    true,
  );
});

test('a file deleted outside shows the banner; a plain save then fails and shows it again', async () => {
  rmSync(file);
  await session.waitFor(
    'return document.querySelector(".md-conflict[data-conflict=deleted]") !== null',
  );
  await click('.md-conflict button[data-action=keep]');
  await session.waitFor('return document.querySelector(".md-conflict") === null');
  await press([KEY.control, 's']);
  await session.waitFor(
    'return document.querySelector(".md-conflict[data-conflict=deleted]") !== null',
  );
  expect(await session.execute('return document.querySelector(".md-error").dataset.code')).toBe(
    'not_found',
  );
});
