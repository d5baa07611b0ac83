import { describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { chromiumWith, inShell, openApp, startDevServer } from './harness';

// The whole application in Chromium against the browser fallback: documents open, are edited in
// each mode with the real editors, and are saved into the page's file store.

const app = chromiumWith(startDevServer);

const SAMPLES = ['demo.md', 'notes/大纲与文件树.md', 'notes/子目录/深层笔记.md', 'todo.md'];

async function freshApp(): Promise<Page> {
  const page = await openApp(app.browser, app.server.url + '/');
  await page.waitForSelector('.md-landing');
  return page;
}

const content = (page: Page, path: string) =>
  inShell<string | undefined>(page, 'return store.content(args[0])', path);
const stored = (page: Page, path: string) =>
  inShell<number>(page, 'return store.stat(args[0]).mtime', path);
const shellState = <T>(page: Page, expression: string) =>
  inShell<T>(page, `const s = shell.getState(); return ${expression};`);

async function openDocument(page: Page, path: string) {
  await inShell(page, 'await shell.open(args[0])', path);
  await expect.poll(() => shellState(page, 's.document && s.document.path')).toBe(path);
}

/** Types at the very start of the first heading of the rich editor. */
async function typeAtHeadingStart(page: Page, text: string) {
  const heading = page.locator('.md-rich-pane .md-editor h1').first();
  await heading.click({ position: { x: 2, y: 8 } });
  await page.keyboard.press('Home');
  await page.keyboard.type(text);
}

describe('opening, editing and saving', () => {
  test.each(SAMPLES)(
    'sample %s: one heading edited in the rich editor saves only that line',
    async (path) => {
      const page = await freshApp();
      const original = (await content(page, path))!;
      await openDocument(page, path);
      const heading = (await page.locator('.md-editor h1').first().textContent())!;
      await typeAtHeadingStart(page, 'Edited ');
      await expect.poll(() => shellState(page, 's.document.dirty')).toBe(true);
      // The caret is reported in source terms: after "# " and the typed "Edited " (lines are counted
      // in the normalised numbering, so only a heading on the first line has a known line here).
      const line = original.startsWith('# ') ? '1' : '\\d+';
      await expect
        .poll(() => page.textContent('[data-testid=caret]'))
        .toMatch(new RegExp(`^Ln ${line}, Col 10$`));
      await page.keyboard.press('Control+s');
      const expected = original.replace(`# ${heading}`, `# Edited ${heading}`);
      await expect.poll(() => content(page, path)).toBe(expected);
      await expect.poll(() => page.textContent('[data-testid=saved-state]')).toBe('Saved');

      // Reopened, the document shows the saved text and saving it again writes nothing.
      await page.keyboard.press('Control+w');
      await page.waitForSelector('.md-landing');
      await openDocument(page, path);
      expect(await page.locator('.md-editor h1').first().textContent()).toBe(`Edited ${heading}`);
      const before = await stored(page, path);
      await page.keyboard.press('Control+s');
      await expect.poll(() => page.textContent('[data-testid=status-message]')).toBe('No changes');
      expect(await stored(page, path)).toBe(before);
    },
  );

  test('source mode: typed text is saved as typed, front matter kept', async () => {
    const page = await freshApp();
    const original = (await content(page, 'demo.md'))!;
    await openDocument(page, 'demo.md');
    await page.click('.md-mode[data-mode=source]');
    await page.click('.md-source-pane .cm-content');
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('Intro line.\n\n');
    await page.keyboard.press('Control+s');
    const front = original.slice(0, original.indexOf('---\n', 4) + 4);
    await expect
      .poll(() => content(page, 'demo.md'))
      .toBe(front + 'Intro line.\n\n' + original.slice(front.length));
  });

  test('split mode: a source edit reaches the rich pane and the save', async () => {
    const page = await freshApp();
    await openDocument(page, 'todo.md');
    await page.click('.md-mode[data-mode=mixed]');
    await page.click('.md-source-pane .cm-content');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('End');
    await page.keyboard.type(' today');
    await expect
      .poll(() => page.locator('.md-rich-pane .md-editor h1').textContent())
      .toBe('待办事项 today');
    await page.keyboard.press('Control+s');
    await expect.poll(() => content(page, 'todo.md')).toMatch(/^# 待办事项 today\n\n- \[x\]/);
    // A rich edit goes back into the source pane.
    await typeAtHeadingStart(page, 'My ');
    await expect
      .poll(() => page.locator('.md-source-pane .cm-line').first().textContent())
      .toBe('# My 待办事项 today');
  });

  test('split mode: the rich pane follows the source pane’s scrolling and mirrors its caret block', async () => {
    const page = await freshApp();
    await page.setViewportSize({ width: 1000, height: 400 });
    await openDocument(page, 'demo.md');
    await page.click('.md-mode[data-mode=mixed]');
    await page.click('.md-source-pane .cm-line:nth-child(3)');
    await page.waitForSelector('.md-rich-pane .md-mirror-selected');
    await page.evaluate(() => {
      const scroller = document.querySelector('.md-source-pane .cm-scroller')!;
      scroller.scrollTop = scroller.scrollHeight;
    });
    await expect
      .poll(() => page.evaluate(() => document.querySelector('.md-rich-pane')!.scrollTop))
      .toBeGreaterThan(100);
  });

  test('typing in a paragraph redraws the status bar and leaves the rest of the window alone', async () => {
    const page = await freshApp();
    await openDocument(page, 'demo.md');
    const paragraph = page.locator('.md-rich-pane .md-editor > p').first();
    // Once the status bar shows where the caret is after `typed`, at the paragraph's start.
    const caretShown = (typed: string) =>
      expect
        .poll(async () => {
          const caret = await shellState<{ line: number; column: number } | null>(page, 's.caret');
          const text = await paragraph.textContent();
          const shown = await page.locator('[data-testid=caret]').textContent();
          return (
            text?.startsWith(typed) &&
            caret?.column === typed.length + 1 &&
            shown === `Ln ${caret.line}, Col ${caret.column}`
          );
        })
        .toBe(true);
    await paragraph.click({ position: { x: 2, y: 8 } });
    await page.keyboard.press('Home');
    await page.keyboard.type('a');
    await caretShown('a');
    await page.evaluate(() => {
      const w = window as unknown as { __changed: Record<string, number> };
      w.__changed = {};
      for (const name of ['md-toolbar', 'md-tabs', 'md-sidebar', 'md-status']) {
        const el = document.querySelector(`.${name}`);
        if (!el) throw new Error(`no .${name}`);
        w.__changed[name] = 0;
        new MutationObserver((list) => (w.__changed[name] += list.length)).observe(el, {
          subtree: true,
          childList: true,
          attributes: true,
          characterData: true,
        });
      }
    });
    await page.keyboard.type('bcd');
    await caretShown('abcd');
    const changed = await page.evaluate(
      () => (window as unknown as { __changed: Record<string, number> }).__changed,
    );
    expect(changed['md-status']).toBeGreaterThan(0);
    expect({ ...changed, 'md-status': 0 }).toEqual({
      'md-toolbar': 0,
      'md-tabs': 0,
      'md-sidebar': 0,
      'md-status': 0,
    });
  });

  test('browse mode is read-only: typing changes nothing', async () => {
    const page = await freshApp();
    await openDocument(page, 'todo.md');
    await page.click('.md-mode[data-mode=browse]');
    await page.locator('.md-editor h1').click();
    await page.keyboard.type('xyz');
    expect(await shellState(page, 's.document.dirty')).toBe(false);
    expect(await page.locator('.md-editor h1').textContent()).toBe('待办事项');
  });

  test('an open file activates its tab; an untitled empty tab is replaced', async () => {
    const page = await freshApp();
    await page.keyboard.press('Control+n');
    await expect.poll(() => page.locator('.md-tab').count()).toBe(1);
    await openDocument(page, 'todo.md');
    expect(await page.locator('.md-tab').count()).toBe(1);
    await openDocument(page, 'demo.md');
    await openDocument(page, 'todo.md');
    expect(await page.locator('.md-tab').count()).toBe(2);
    expect(await page.locator('.md-tab.is-active .md-tab-label').textContent()).toBe('todo.md');
    await page.keyboard.press('Control+Tab');
    await expect
      .poll(() => page.locator('.md-tab.is-active .md-tab-label').textContent())
      .toBe('demo.md');
    await expect.poll(() => page.title()).toBe('demo.md');
  });

  test('a .md above the Markdown limit asks before opening; a .log of that size does not', async () => {
    // The limit is read from the stored preferences; a small one keeps the page's text area quick.
    const page = await freshApp();
    await page.evaluate(() =>
      localStorage.setItem('zarvel.settings.v1', JSON.stringify({ markdownLimitMB: 1 })),
    );
    await page.reload();
    await page.waitForSelector('.md-landing');
    await inShell(
      page,
      `const big = ('x'.repeat(999) + '\\n').repeat(1536);
       store.write('big.md', big);
       store.write('big.log', big);`,
    );
    void inShell(page, 'await shell.open("big.md")');
    await page.waitForSelector('.md-dialog[data-question=tooLarge]');
    expect(await page.textContent('.md-dialog-body')).toContain('1.5 MB');
    expect(await page.textContent('.md-dialog-body')).toContain('1.0 MB');
    await page.keyboard.press('Escape');
    await page.waitForSelector('.md-dialog', { state: 'detached' });
    expect(await shellState(page, 's.document')).toBeNull();
    await openDocument(page, 'big.log');
    expect(await page.locator('.md-dialog').count()).toBe(0);
    expect(await shellState(page, 's.mode')).toBe('source');
  });
});

describe('conflicts and questions', () => {
  test('a save after an outside change offers reload, overwrite and save as; overwrite writes', async () => {
    const page = await freshApp();
    await openDocument(page, 'todo.md');
    await inShell(
      page,
      'await new Promise((r) => setTimeout(r, 5)); store.write("todo.md", "outside\\n")',
    );
    await typeAtHeadingStart(page, 'Mine ');
    await page.keyboard.press('Control+s');
    await page.waitForSelector('.md-conflict');
    const actions = await page
      .locator('.md-conflict button')
      .evaluateAll((buttons) => buttons.map((button) => button.getAttribute('data-action')));
    expect(actions).toEqual(['reload', 'overwrite', 'saveAs']);
    expect(await page.getAttribute('.md-error', 'data-code')).toBe('conflict');
    expect(await content(page, 'todo.md')).toBe('outside\n');
    await page.click('.md-conflict button[data-action=overwrite]');
    await expect.poll(() => content(page, 'todo.md')).toMatch(/^# Mine 待办事项\n/);
    await page.waitForSelector('.md-conflict', { state: 'detached' });
  });

  test('a deleted file shows keep and save as', async () => {
    const page = await freshApp();
    await openDocument(page, 'todo.md');
    await inShell(page, 'await shell.fileChanged({ path: "todo.md", exists: false, mtime: null })');
    await page.waitForSelector('.md-conflict[data-conflict=deleted]');
    const actions = await page
      .locator('.md-conflict button')
      .evaluateAll((buttons) => buttons.map((button) => button.getAttribute('data-action')));
    expect(actions).toEqual(['keep', 'saveAs']);
    await page.click('.md-conflict button[data-action=keep]');
    await page.waitForSelector('.md-conflict', { state: 'detached' });
  });

  test('save as .txt switches to source mode and back to .md keeps it', async () => {
    const page = await freshApp();
    await openDocument(page, 'todo.md');
    page.once('dialog', (dialog) => void dialog.accept('todo.txt'));
    await inShell(page, 'await shell.save(true)');
    await expect.poll(() => shellState(page, 's.mode')).toBe('source');
    expect(await page.textContent('[data-testid=status-message]')).toContain('plain text');
    expect(await page.isDisabled('.md-mode[data-mode=edit]')).toBe(true);
    page.once('dialog', (dialog) => void dialog.accept('todo2.md'));
    await inShell(page, 'await shell.save(true)');
    await expect
      .poll(() => page.textContent('[data-testid=status-message]'))
      .toBe('Saved as Markdown: edit, read and split modes are available now.');
    expect(await shellState(page, 's.mode')).toBe('source');
    expect(await page.isDisabled('.md-mode[data-mode=edit]')).toBe(false);
    expect(await content(page, 'todo2.md')).toBe(await content(page, 'todo.md'));
  });

  test('closing the window with a dirty background tab activates it and asks', async () => {
    const page = await freshApp();
    await openDocument(page, 'todo.md');
    await typeAtHeadingStart(page, 'Dirty ');
    await openDocument(page, 'demo.md');
    expect(await inShell(page, 'return shell.closeRequested()')).toBe(true);
    await page.waitForSelector('.md-dialog[data-question=unsaved]');
    expect(await page.locator('.md-tab.is-active .md-tab-label').textContent()).toBe('todo.md');
    expect(await page.textContent('.md-dialog-body')).toContain('todo.md');
    await page.click('.md-dialog button[data-answer=cancel]');
    await page.waitForSelector('.md-dialog', { state: 'detached' });
    expect(await page.locator('.md-tab').count()).toBe(2);
  });

  test('Ctrl+W on a dirty tab asks; Ctrl+Z and Ctrl+Shift+Z work across a save', async () => {
    const page = await freshApp();
    const original = (await content(page, 'todo.md'))!;
    await openDocument(page, 'todo.md');
    await typeAtHeadingStart(page, 'A');
    await page.keyboard.press('Control+s');
    await expect.poll(() => content(page, 'todo.md')).toMatch(/^# A待办事项/);
    await page.keyboard.press('Control+z');
    await expect.poll(() => page.locator('.md-editor h1').textContent()).toBe('待办事项');
    await page.keyboard.press('Control+Shift+z');
    await expect.poll(() => page.locator('.md-editor h1').textContent()).toBe('A待办事项');
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+w');
    await page.waitForSelector('.md-dialog[data-question=unsaved]');
    await page.click('.md-dialog button[data-answer=save]');
    await page.waitForSelector('.md-landing');
    expect(await content(page, 'todo.md')).toBe(original);
  });
});

describe('editor menus', () => {
  test.each([
    [
      'edit',
      '.md-rich-pane .md-editor p',
      [
        'menu.undo',
        'menu.redo',
        'menu.cut',
        'menu.copy',
        'menu.paste',
        'menu.selectAll',
        'menu.find',
        'menu.findReplace',
      ],
    ],
    [
      'browse',
      '.md-rich-pane .md-editor p',
      ['menu.copy', 'menu.selectAll', 'menu.find', 'menu.findReplace'],
    ],
    [
      'source',
      '.md-source-pane .cm-content',
      [
        'menu.undo',
        'menu.redo',
        'menu.cut',
        'menu.copy',
        'menu.paste',
        'menu.selectAll',
        'menu.find',
        'menu.findReplace',
      ],
    ],
  ])(
    'in %s mode a right click on %s offers the entries of that mode',
    async (mode, target, keys) => {
      const page = await freshApp();
      await openDocument(page, 'demo.md');
      await page.click(`.md-mode[data-mode=${mode}]`);
      await page.click(target, { button: 'right' });
      await page.waitForSelector('.md-menu');
      const entries = await page
        .locator('.md-menu-item')
        .evaluateAll((items) => items.map((item) => item.getAttribute('data-key')));
      expect(entries).toEqual(keys);
    },
  );

  test('select all and undo from the rich pane’s menu act on the rich editor', async () => {
    const page = await freshApp();
    await openDocument(page, 'todo.md');
    await typeAtHeadingStart(page, 'Z');
    await page.click('.md-rich-pane .md-editor h1', { button: 'right' });
    await page.click('.md-menu-item[data-key="menu.undo"]');
    await expect.poll(() => page.locator('.md-editor h1').textContent()).toBe('待办事项');
    await page.click('.md-rich-pane .md-editor h1', { button: 'right' });
    await page.click('.md-menu-item[data-key="menu.selectAll"]');
    await expect
      .poll(() => page.evaluate(() => String(window.getSelection()).includes('待办事项')))
      .toBe(true);
  });
});

describe('tab bar', () => {
  test('a tab dragged onto another takes its place', async () => {
    const page = await freshApp();
    for (const path of ['todo.md', 'demo.md', 'notes/大纲与文件树.md'])
      await openDocument(page, path);
    await page.dragAndDrop('.md-tab:nth-child(3)', '.md-tab:nth-child(1)');
    await expect
      .poll(() => page.locator('.md-tab-label').allTextContents())
      .toEqual(['大纲与文件树.md', 'todo.md', 'demo.md']);
  });

  test('the tab menu closes the others, asking once about the dirty ones', async () => {
    const page = await freshApp();
    await openDocument(page, 'todo.md');
    await typeAtHeadingStart(page, 'T ');
    await openDocument(page, 'demo.md');
    await openDocument(page, 'notes/大纲与文件树.md');
    await page.click('.md-tab:nth-child(2)', { button: 'right' });
    await page.waitForSelector('.md-menu');
    const entries = await page
      .locator('.md-menu-item')
      .evaluateAll((items) => items.map((item) => item.getAttribute('data-key')));
    expect(entries).toEqual([
      'tab.openInSplit',
      'tab.close',
      'tab.closeOthers',
      'tab.closeRight',
      'tab.closeUnmodified',
      'tab.closeAll',
      'tab.copyPath',
      'context.reveal',
    ]);
    await page.click('.md-menu-item[data-key="tab.closeOthers"]');
    await page.waitForSelector('.md-dialog[data-question=closeMany]');
    expect(await page.textContent('.md-dialog-body')).toContain('todo.md');
    await page.click('.md-dialog button[data-answer=dontSave]');
    await expect.poll(() => page.locator('.md-tab-label').allTextContents()).toEqual(['demo.md']);
    // The closed tabs can be reopened from the menu, the latest first.
    await page.click('.md-tab', { button: 'right' });
    await page.click('.md-menu-item[data-key="tab.reopen"]');
    await expect
      .poll(() => page.locator('.md-tab.is-active .md-tab-label').textContent())
      .toBe('大纲与文件树.md');
  });

  test('the reference pane shows another tab read-only, and activating it clears the pane', async () => {
    const page = await freshApp();
    await openDocument(page, 'todo.md');
    await openDocument(page, 'demo.md');
    await page.click('.md-tool[data-command=reference]');
    await page.waitForSelector('.md-reference .md-editor');
    expect(await page.locator('.md-reference .md-editor h1').textContent()).toBe('待办事项');
    expect(await page.getAttribute('.md-reference .md-editor', 'contenteditable')).toBe('false');
    await page.click('.md-tab:nth-child(1)');
    await page.waitForSelector('.md-reference', { state: 'detached' });
  });
});
