// @vitest-environment jsdom
import { Plugin } from 'prosemirror-state';
import { afterEach, describe, expect, test } from 'vitest';
import type { FeatureFactory } from './feature';
import { historyFeature } from '../history/history-feature';
import { EDITOR_FEATURES } from './features';
import { assembleHandle, HANDLE_OPERATIONS } from './handle';
import { orderPlugins, PLUGIN_ORDER } from './plugin-order';
import { RichEditorCore } from './rich-editor-core';

const cores: RichEditorCore[] = [];
afterEach(() => cores.splice(0).forEach((core) => core.destroy()));

function mount(features?: readonly FeatureFactory[], initialText = '# Title\n\ntext') {
  const host = document.createElement('div');
  document.body.append(host);
  const core = new RichEditorCore(host, { initialText, autoFocus: false }, features);
  cores.push(core);
  return core;
}

describe('handle assembly', () => {
  const noop = () => {};
  const all = Object.fromEntries(HANDLE_OPERATIONS.map((op) => [op, noop]));

  test.each([
    [
      'an operation no feature answers',
      [{ name: 'a', operations: { ...all, undo: undefined } }],
      /no feature answers undo/,
    ],
    [
      'an operation answered twice',
      [
        { name: 'a', operations: all },
        { name: 'b', operations: { redo: noop } },
      ],
      /redo comes from a and b/,
    ],
    [
      'an operation the handle does not have',
      [{ name: 'a', operations: { ...all, editorView: noop } }],
      /a offers editorView/,
    ],
  ])('%s is a wiring fault', (_name, parts, message) => {
    const cleaned = parts.map((p) => ({
      name: p.name,
      operations: Object.fromEntries(Object.entries(p.operations).filter(([, fn]) => fn)),
    }));
    expect(() => assembleHandle(cleaned)).toThrow(message);
  });

  test('the editor features answer every operation, each once', () => {
    const core = mount();
    expect(Object.keys(core.handle).sort()).toEqual([...HANDLE_OPERATIONS].sort());
    expect(core.handle.getMarkdownText('')).toBe('# Title\n\ntext\n');
  });

  test('an editor without its history feature is refused at creation', () => {
    const withoutHistory = EDITOR_FEATURES.filter((f) => f !== historyFeature);
    expect(withoutHistory).toHaveLength(EDITOR_FEATURES.length - 1);
    expect(() => mount(withoutHistory)).toThrow(/no feature answers undo, redo/);
  });

  test('a command id registered by two features is a wiring fault', () => {
    const boldAgain: FeatureFactory = () => ({
      name: 'bold-again',
      commands: () => ({ bold: () => null }),
    });
    expect(() => mount([...EDITOR_FEATURES, boldAgain])).toThrow(
      /command bold is registered twice/,
    );
  });

  test('the handle answers safely once the editor is destroyed', () => {
    const core = mount();
    core.destroy();
    expect(core.handle.getMarkdownText('')).toBe('');
    expect(core.handle.setText('x')).toBe(false);
    expect(core.handle.undo()).toBe(false);
    expect(core.handle.getDocument()).toBeNull();
  });
});

test('plugins are ordered by slot, and keep their given order within a slot', () => {
  const p = (name: string) => new Plugin({ props: { attributes: { 'data-name': name } } });
  const [keymapA, history, keymapB, links] = [p('keymapA'), p('history'), p('keymapB'), p('links')];
  const ordered = orderPlugins([
    { slot: 'keymap', plugin: keymapA },
    { slot: 'history', plugin: history },
    { slot: 'keymap', plugin: keymapB },
    { slot: 'links', plugin: links },
  ]).map((e) => e.plugin);
  expect(ordered).toEqual([history, links, keymapA, keymapB]);
  expect(PLUGIN_ORDER.indexOf('windowing')).toBe(PLUGIN_ORDER.indexOf('history') + 1);
});

describe('windowing of large documents', () => {
  const text =
    Array.from({ length: 450 }, (_, i) => `Paragraph ${i}.`).join('\n\n') + '\n\n```\ncode\n```\n';
  const keepsCode: FeatureFactory = () => ({ name: 'keeps-code', unwindowedTypes: ['codeBlock'] });

  test.each([
    ['every top-level block type may become a placeholder', EDITOR_FEATURES, true],
    ['a type a feature keeps rendered never does', [...EDITOR_FEATURES, keepsCode], false],
  ])('%s', (_name, features, placeholder) => {
    const view = mount(features, text).__test.view!;
    const blocks = view.dom.children;
    expect(blocks[0].classList.contains('md-block-placeholder')).toBe(false);
    expect(blocks[300].classList.contains('md-block-placeholder')).toBe(true);
    expect(blocks[blocks.length - 1].classList.contains('md-block-placeholder')).toBe(placeholder);
  });
});
