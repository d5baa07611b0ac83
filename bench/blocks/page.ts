// Runs inside the benchmark page: opens a document full of formulas,
// diagrams and charts and times the first paint of its text against the
// moment every preview has been drawn.
import { RichEditorCore } from '../../ui/src/editor/index';

/** Resolves after the next frame has been painted. */
function afterPaint(): Promise<number> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(null);
    }),
  );
}

function documentText(formulas: number, diagrams: number, charts: number, rendered: boolean) {
  const parts: string[] = ['# Rendered blocks benchmark', ''];
  const mermaid = rendered ? 'mermaid' : 'text';
  const echarts = rendered ? 'echarts' : 'text';
  const total = Math.max(formulas, diagrams, charts);
  for (let i = 0; i < total; i++) {
    parts.push(`Paragraph ${i} with some words around the formula.`, '');
    if (i < formulas) parts.push(`Inline $x_{${i}}^2 + \\sqrt{${i}}$ and more text.`, '');
    if (i < diagrams)
      parts.push(
        '```' + mermaid,
        'graph TD',
        `  A${i}[Start ${i}] --> B${i}{Check}`,
        `  B${i} --> C${i}[Done]`,
        '```',
        '',
      );
    if (i < charts)
      parts.push(
        '```' + echarts,
        `{ xAxis: { type: 'category', data: ['a', 'b', 'c'] }, yAxis: {}, series: [{ type: 'line', data: [${i}, ${i + 3}, ${i + 1}] }] }`,
        '```',
        '',
      );
  }
  return parts.join('\n');
}

const host = () => document.getElementById('host')!;
let core: RichEditorCore | null = null;

async function waitUntil(check: () => boolean, limitMs: number): Promise<number> {
  const start = performance.now();
  for (;;) {
    if (check()) return performance.now();
    if (performance.now() - start > limitMs) throw new Error('previews did not finish');
    await afterPaint();
  }
}

async function open(rendered: boolean) {
  core?.destroy();
  host().innerHTML = '';
  const text = documentText(50, 10, 10, rendered);
  const start = performance.now();
  core = new RichEditorCore(host(), { initialText: text, autoFocus: true });
  host().getBoundingClientRect();
  const firstPaint = await afterPaint();
  const q = (s: string) => host().querySelectorAll(s).length;
  const atPaint = {
    diagrams: q('.md-preview svg[id^="md-diagram-"]'),
    charts: q('.md-preview canvas'),
  };
  const caret = core.handle.getDocument() && core.__test.view!.state.selection.head;
  let done = firstPaint;
  if (rendered) {
    done = await waitUntil(
      () =>
        q('.md-preview-inline .katex') >= 50 &&
        q('.md-preview svg[id^="md-diagram-"]') >= 10 &&
        q('.md-preview canvas') >= 10,
      120000,
    );
  }
  return {
    firstPaint: firstPaint - start,
    allPreviews: done - start,
    atPaint,
    caretKept: core.__test.view!.state.selection.head === caret,
    errors: q('.md-preview-error'),
  };
}

(window as unknown as { bench: unknown }).bench = { open };
(window as unknown as { benchReady: boolean }).benchReady = true;
