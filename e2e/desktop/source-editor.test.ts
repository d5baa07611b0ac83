import { fileURLToPath } from 'node:url';
import { beforeAll, expect, test } from 'vitest';
import { sessionForFile } from './harness';
import { ENTER, keyActions, pageBundle } from './page-bundle';

// The source editor in the program's own web view (WebKitGTK), typed into
// with real key events through WebDriver.
const fixture = sessionForFile();
const entry = fileURLToPath(new URL('./pages/source-editor-page.ts', import.meta.url));

beforeAll(async () => {
  await fixture.session.execute(`${await pageBundle(entry)}; return true;`);
}, 120000);

async function type(text: string) {
  const { driver, session } = fixture;
  await driver.request('POST', `/session/${session.id}/actions`, { actions: keyActions(text) });
}

test.each([
  ['a CRLF body', 'one\r\n', 'one\r\n- a\r\n- b\r\n'],
  ['an LF body with an escaped space', '&#x20;one\n', '&#x20;one\n- a\n- b\n'],
])('keys typed into %s come back byte for byte', async (_name, body, expected) => {
  const focused = await fixture.session.execute<boolean>(
    'return window.sourceEditorTest.mount(arguments[0], 1, 99);',
    body,
  );
  expect(focused).toBe(true);
  await type(`${ENTER}- a${ENTER}b`);
  await fixture.session.waitFor(
    `return window.sourceEditorTest.lastChange() === ${JSON.stringify(expected)};`,
  );
  expect(await fixture.session.execute('return window.sourceEditorTest.text();')).toBe(expected);
});

test('an escaped space shows as a figure space in the program window', async () => {
  await fixture.session.execute(
    'return window.sourceEditorTest.mount(arguments[0], 1, 1);',
    'a&#x20;b',
  );
  expect(await fixture.session.execute('return window.sourceEditorTest.shownLines();')).toEqual([
    'a\u2007b',
  ]);
});
