// @vitest-environment jsdom
import { TextSelection } from 'prosemirror-state';
import { afterEach, expect, test } from 'vitest';
import { translate } from '../../settings/translate';
import type { RichEditorProps } from '../core/props';
import { RichEditorCore } from '../core/rich-editor-core';

const cores: RichEditorCore[] = [];
afterEach(() => cores.splice(0).forEach((core) => core.destroy()));

/** An editor over "some text" with "text" selected; the prompt's questions are collected. */
function editorAsking(props: Partial<RichEditorProps>) {
  const asked: string[] = [];
  const host = document.createElement('div');
  document.body.append(host);
  const core = new RichEditorCore(host, {
    initialText: 'some text',
    autoFocus: false,
    prompt: (title) => {
      asked.push(title);
      return 'https://example.com';
    },
    ...props,
  });
  cores.push(core);
  const view = core.__test.view!;
  view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, 6, 10)));
  return { core, asked };
}

test.each([
  ['the interface table', {}, translate('preview.linkPrompt')],
  [
    'the shell’s translate function',
    { messages: (key: string) => `<${key}>` },
    '<preview.linkPrompt>',
  ],
])('the link prompt is titled from %s', (_name, props, title) => {
  const { core, asked } = editorAsking(props);
  expect(core.handle.toggleLink()).toBe(true);
  expect(asked).toEqual([title]);
  expect(core.handle.getMarkdownText('')).toBe('some [text](https://example.com)\n');
});

test('the format id "link" runs the link command', () => {
  const { core, asked } = editorAsking({});
  expect(core.handle.format('link')).toBe(true);
  expect(asked).toHaveLength(1);
  expect(core.handle.getMarkdownText('')).toBe('some [text](https://example.com)\n');
});
