// @vitest-environment jsdom
import { expect, test, vi } from 'vitest';
import { WARMUP_SAMPLE, prepareFirstLayout } from './first-layout-warmup';
import { markdownToDocument } from '../../markdown';

test('the warm-up is in the page only while it is laid out, and leaves nothing behind', () => {
  const root = document.createElement('div');
  root.className = 'md-app';
  root.innerHTML = '<p>the app</p>';
  document.body.append(root);
  const before = root.innerHTML;
  const finish = prepareFirstLayout(root);
  // Made, but outside the page: nothing another task looks for finds it.
  expect(document.querySelectorAll('.md-editor')).toHaveLength(0);
  let laidOut = '';
  const offsetHeight = vi
    .spyOn(HTMLElement.prototype, 'offsetHeight', 'get')
    .mockImplementation(function (this: HTMLElement) {
      laidOut = this.querySelector('.md-editor')?.textContent ?? '';
      return 0;
    });
  finish();
  offsetHeight.mockRestore();
  expect(laidOut).toContain('中文段落');
  expect(root.innerHTML).toBe(before);
  expect(document.body.children).toHaveLength(1);
});

test('the sample holds every kind of block it is there to warm', () => {
  const kinds = new Set<string>();
  markdownToDocument(WARMUP_SAMPLE).descendants((node) => void kinds.add(node.type.name));
  expect([...kinds]).toEqual(
    expect.arrayContaining(['heading', 'paragraph', 'blockquote', 'table', 'codeBlock']),
  );
});
