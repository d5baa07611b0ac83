import { beforeEach, expect, test, vi } from 'vitest';
import { setCurrentLocale } from '../settings/translate';
import type { SourcePort } from './shell-controller';
import { shellFixture, type Fixture } from './shell-fixture.test-support';
import { isInsideRoot } from './workspace';

beforeEach(() => setCurrentLocale('en'));

const state = (fixture: Fixture) => fixture.shell.getState();

function sourcePort(): SourcePort & { carets: [number, number][] } {
  const carets: [number, number][] = [];
  return {
    carets,
    getText: () => '',
    setText() {},
    focus() {},
    undo: () => false,
    redo: () => false,
    setCaret: (line, column) => void carets.push([line, column]),
    scrollToLine() {},
  };
}

test('inside the root means below it after a separator, compared as text', () => {
  const cases: [string, string, boolean][] = [
    ['/notes/a.md', '/notes', true],
    ['/notes/a.md', '/notes/', true],
    ['/notes-old/a.md', '/notes', false],
    ['/Notes/a.md', '/notes', false],
    ['C:\\notes\\a.md', 'C:\\notes', true],
    ['\\\\?\\C:\\notes\\a.md', 'C:\\notes\\', true],
    ['a.md', '', false],
  ];
  for (const [path, root, inside] of cases) {
    expect(isInsideRoot(path, root), `${path} in ${root}`).toBe(inside);
  }
});

test('the workspace follows a document that lies outside it, and stays for one inside', async () => {
  const fixture = shellFixture({
    'notes/a.md': '# A\n',
    'notes/deep/b.md': '# B\n',
    'other/c.md': '# C\n',
    'top.md': '# Top\n',
  });
  const authorised = vi.spyOn(fixture.host, 'authorizePath');
  await fixture.shell.open('top.md'); // no folder: nothing to follow
  expect(state(fixture).workspaceRoot).toBeNull();
  await fixture.shell.open('notes/a.md');
  await vi.waitFor(() => expect(state(fixture).workspaceRoot).toBe('notes'));
  expect(authorised).toHaveBeenCalledWith('notes');
  await fixture.shell.open('notes/deep/b.md');
  expect(state(fixture).workspaceRoot).toBe('notes');
  await fixture.shell.open('other/c.md');
  await vi.waitFor(() => expect(state(fixture).workspaceRoot).toBe('other'));
});

test('openFolder sets the root and shows the tree; globalSearch asks for the focused search', async () => {
  const fixture = shellFixture({ 'notes/a.md': '# A\n' });
  fixture.prompts.push(null);
  await fixture.shell.openFolder(); // cancelled: nothing changes
  expect(state(fixture)).toMatchObject({ workspaceRoot: null, sidebarRequest: null });
  fixture.prompts.push('notes');
  fixture.shell.run('openFolder');
  await vi.waitFor(() => expect(state(fixture).workspaceRoot).toBe('notes'));
  expect(state(fixture)).toMatchObject({
    sidebarRequest: { panel: 'files', focus: false },
    panelChosen: true,
  });
  const first = state(fixture).sidebarRequest!.serial;
  fixture.shell.run('globalSearch');
  expect(state(fixture).sidebarRequest).toEqual({
    panel: 'search',
    focus: true,
    serial: first + 1,
  });
});

test('a hit opens its file and the rich editor reveals the line and column', async () => {
  const body = '---\ntitle: x\n---\n# Title\n\nfirst paragraph\n\nthe target word\n';
  const fixture = shellFixture({ 'n/a.md': body });
  const opening = fixture.shell.openAt('n/a.md', 8, 5);
  await vi.waitFor(() => expect(state(fixture).document?.path).toBe('n/a.md'));
  const rich = fixture.rich();
  const revealed: unknown[][] = [];
  Object.assign(rich, { revealBlockLine: (...args: unknown[]) => revealed.push(args) });
  await opening;
  // Line 8 of the file is the third block's only line; column 5 is "target".
  expect(revealed).toEqual([[2, 0, 4, 'the target word', { focus: true }]]);
});

test('in source mode a hit puts the source caret on the line less the front matter', async () => {
  const body = '---\ntitle: x\n---\n# Title\n\nline five\nline six\n';
  const fixture = shellFixture({
    'n/first.md': '# First\n',
    'n/a.md': body,
    'n/plain.txt': 'one\ntwo\nthree\n',
  });
  await fixture.shell.open('n/first.md');
  fixture.rich();
  fixture.shell.setMode('source');
  expect(state(fixture).mode).toBe('source');
  const port = sourcePort();
  fixture.shell.attachSource(port);
  await fixture.shell.openAt('n/a.md', 7, 3);
  expect(port.carets.at(-1)).toEqual([4, 3]);

  // A plain-text file is always shown in source mode; the port is already there.
  await fixture.shell.openAt('n/plain.txt', 3, 2);
  expect(port.carets.at(-1)).toEqual([3, 2]);
});

test('outline headings fold per document', async () => {
  const fixture = shellFixture({ 'n/a.md': '# A\n\n## B\n', 'n/b.md': '# C\n' });
  await fixture.shell.open('n/a.md');
  fixture.shell.toggleOutline(0);
  fixture.shell.toggleOutline(2);
  fixture.shell.toggleOutline(2);
  expect([...state(fixture).collapsedOutline]).toEqual([0]);
  await fixture.shell.open('n/b.md');
  expect(state(fixture).collapsedOutline.size).toBe(0);
});
