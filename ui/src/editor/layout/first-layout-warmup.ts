// The first editor a page lays out pays for what the engine has not met yet: the rules of the
// editor's blocks matched for the first time, and the faces of its fonts (bold, italic, code,
// Chinese text) looked up and measured. In WebKit that was about 75 ms over the layout of the
// first screen, on top of making the editor, and together they kept the window from answering for
// well over 100 ms when a long document was opened. Laying out a small sample once, ahead and in
// tasks of their own, pays that; the later layout of a real screen of the same blocks took 7 ms.
import { RichEditorCore } from '../core/rich-editor-core';

/** One of each block and mark the editor draws, with Chinese text in each weight. */
export const WARMUP_SAMPLE = [
  '## 样例 Sample',
  '',
  'Text with **bold 加粗**, *emphasis 强调*, ~~struck~~, `code`, a [link](#a) and $x^2$[^1].',
  '',
  '中文段落，用于测量字形与行高。',
  '',
  '- item',
  '- [x] done',
  '',
  '1. first',
  '',
  '> quoted 引用',
  '',
  '| a | b |',
  '|---|--:|',
  '| 1 | 2 |',
  '',
  '```ts',
  'const n = 1;',
  '```',
  '',
  '$$',
  'x',
  '$$',
  '',
  '<div>html</div>',
  '',
  '[^1]: note',
  '',
].join('\n');

/**
 * Makes an editor over the sample, outside the page; the step it gives back lays it out unseen
 * inside `parent` (the page's root, so that its rules apply) and takes it away again in the same
 * task. Making it and laying it out are two tasks of their own (together they kept the window as
 * long as the first real screen would), and no other task ever finds it in the page.
 */
export function prepareFirstLayout(parent: HTMLElement): () => void {
  const doc = parent.ownerDocument;
  const frame = doc.createElement('div');
  frame.setAttribute('aria-hidden', 'true');
  frame.inert = true;
  frame.style.cssText =
    'position:fixed;left:-10000px;top:0;width:800px;height:600px;visibility:hidden;pointer-events:none;overflow:hidden';
  const page = doc.createElement('div');
  page.className = 'md-page';
  const host = doc.createElement('div');
  page.append(host);
  frame.append(page);
  const core = new RichEditorCore(host, {
    initialText: WARMUP_SAMPLE,
    mode: 'browse',
    autoFocus: false,
  });
  return () => {
    try {
      parent.append(frame);
      void frame.offsetHeight;
    } finally {
      core.destroy();
      frame.remove();
    }
  };
}
