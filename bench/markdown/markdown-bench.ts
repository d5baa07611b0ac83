// Figures for the Markdown engine, measured in one run:
// - opening: the raw micromark + mdast parse of the whole body (the reference) against the engine's open
//   pipeline (splitFrontMatter + buildBaseline + markdownToDocument), at 1 MB and 5 MB, with footnotes
//   defined in every section and with the links' definitions listed at the end;
// - saving after a one-paragraph edit in the middle (serializeIncremental), at 1 MB and 5 MB, once the
//   far parts of the opened document are parsed;
// - saving after one word typed into a paragraph in the middle (a transaction on the editor's document),
//   with and without footnote definitions, at 1 MB and 5 MB;
// - the pathological families: growth exponent of the raw parse, wall time of the guarded parse.
import { test } from 'vitest';
import type { Node as PMNode } from 'prosemirror-model';
import { EditorState } from 'prosemirror-state';
import { generateBody } from './generate';
import {
  blockMarkdown,
  buildBaseline,
  detectMarkdownStyle,
  markdownSchema,
  markdownToDocument,
  parseDeadline,
  buildBaselineGuarded,
  renderMarkdown,
  serializeIncremental,
  splitFrontMatter,
  unfoldEverything,
  type Baseline,
} from '../../ui/src/markdown/index';
import { parseWhole } from '../../ui/src/markdown/syntax.js';
import { nodeParseWorker } from '../../ui/src/markdown/guarded-parse-node';
import { PATHOLOGICAL_FAMILIES } from '../../ui/src/markdown/pathological';

const MB = 1024 * 1024;
const gc = (globalThis as { gc?: () => void }).gc ?? (() => {});
const ms = (t: number) => `${t.toFixed(0)} ms`;
const mib = (b: number) => `${(b / MB).toFixed(1)} MiB`;

function time<T>(fn: () => T): { value: T; ms: number } {
  const start = performance.now();
  const value = fn();
  return { value, ms: performance.now() - start };
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

interface Opened {
  body: string;
  baseline: Baseline;
  doc: PMNode;
}

function openPipeline(file: string): { value: Opened; ms: number } {
  gc();
  return time(() => {
    const draft = splitFrontMatter(file);
    const { ok, baseline } = buildBaseline(draft.body);
    if (!ok) throw new Error('benchmark body failed to parse');
    return { body: draft.body, baseline, doc: markdownToDocument(draft.body) };
  });
}

/** The document once every far part is parsed (as the page's idle time leaves it), for the saves. */
function parsedThrough(opened: Opened): Opened {
  return { ...opened, doc: unfoldEverything(opened.doc) };
}

function openFigures(label: string, file: string): Opened {
  gc();
  const reference = time(() => parseWhole(file));
  reference.value.children.length = 0;
  const pipeline = openPipeline(file);
  console.log(
    `open ${label}: raw whole-text parse ${ms(reference.ms)}, open pipeline ${ms(pipeline.ms)}, ratio ${(pipeline.ms / reference.ms).toFixed(2)} (target <= 1.5); ${pipeline.value.baseline.blocks.length} blocks`,
  );
  return parsedThrough(pipeline.value);
}

/** The body with its links written as references, their definitions listed at its end. */
function withLinkDefinitions(body: string): string {
  const list: string[] = [];
  const text = body.replace(
    /\[link\]\((https:\/\/example\.org\/(\d+)) "(T\d+)"\)/g,
    (_, url, i, title) => {
      list.push(`[ref${i}]: ${url} "${title}"`);
      return `[link ${i}][ref${i}]`;
    },
  );
  return `${text}\n${list.join('\n')}\n`;
}

function middleParagraph(doc: PMNode, from: number): number {
  for (let i = from; i < doc.childCount; i++) if (doc.child(i).type.name === 'paragraph') return i;
  throw new Error('no paragraph');
}

function saveFigures(label: string, opened: Opened): number {
  const style = detectMarkdownStyle(opened.body);
  const times: number[] = [];
  let heap = 0;
  for (let round = -2; round < 11; round++) {
    const index = middleParagraph(
      opened.doc,
      Math.floor(opened.doc.childCount / 2) + (round + 2) * 3,
    );
    const edited = markdownSchema.node(
      'paragraph',
      null,
      markdownSchema.text(`Edited paragraph ${round} 编辑`),
    );
    const doc = opened.doc.copy(opened.doc.content.replaceChild(index, edited));
    gc();
    const before = process.memoryUsage().heapUsed;
    const saved = time(() => serializeIncremental(doc, opened.baseline, style));
    if (round < 0) continue; // warm-up
    heap = Math.max(heap, process.memoryUsage().heapUsed - before);
    times.push(saved.ms);
    const expectedLength =
      opened.body.length - blockLength(opened, index) + blockMarkdown(edited, style).length;
    if (saved.value.length !== expectedLength)
      throw new Error(`incremental save of ${label} changed other blocks`);
  }
  console.log(
    `save ${label} after a one-paragraph edit: median of ${times.length} ${median(times).toFixed(1)} ms (min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)}), heap allocated ${mib(heap)}`,
  );
  return median(times);
}

function blockLength(opened: Opened, index: number): number {
  const span = opened.baseline.spans[index];
  const lines = opened.body.split('\n');
  return lines.slice(span.startLine - 1, span.endLine).join('\n').length;
}

// One word typed at the end of the first text of a paragraph in the middle; the saved text must be the
// text as read with that word only.
function wordFigures(label: string, opened: Opened): number {
  const style = detectMarkdownStyle(opened.body);
  const times: number[] = [];
  for (let round = -2; round < 11; round++) {
    const index = middleParagraph(
      opened.doc,
      Math.floor(opened.doc.childCount / 2) + (round + 2) * 3,
    );
    let pos = 0;
    for (let i = 0; i < index; i++) pos += opened.doc.child(i).nodeSize;
    const first = opened.doc.child(index).firstChild!;
    const tr = EditorState.create({ doc: opened.doc }).tr.insertText(
      ' word',
      pos + 1 + first.nodeSize,
    );
    gc();
    const saved = time(() => serializeIncremental(tr.doc, opened.baseline, style));
    if (round < 0) continue; // warm-up
    times.push(saved.ms);
    if (saved.value.length !== opened.body.length + ' word'.length)
      throw new Error(`saving ${label} after one word changed more than the word`);
  }
  console.log(
    `save ${label} after one word typed: median of ${times.length} ${median(times).toFixed(1)} ms (min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)})`,
  );
  return median(times);
}

test('markdown engine figures', async () => {
  const saves: number[] = [];
  for (const [label, size] of [
    ['1 MB', MB],
    ['5 MB', 5 * MB],
  ] as const) {
    const withNotes = generateBody(size, { footnoteDefinitions: true });
    const opened = openFigures(`${label} (with footnote definitions)`, withNotes);
    wordFigures(`${label} with footnote definitions`, opened);
    gc();
    const linked = withLinkDefinitions(generateBody(size, { footnoteDefinitions: false }));
    openFigures(`${label} (with link definitions at the end)`, linked);
    gc();
    const opening = openPipeline(generateBody(size, { footnoteDefinitions: false }));
    const plain = parsedThrough(opening.value);
    const style = detectMarkdownStyle(plain.body);
    console.log(`open ${label} (footnote references only): open pipeline ${ms(opening.ms)}`);
    saves.push(saveFigures(label, plain));
    wordFigures(`${label} (footnote references only)`, plain);
    const fullRender = time(() => renderMarkdown(plain.doc, style));
    console.log(`render ${label} in full (for comparison): ${ms(fullRender.ms)}`);
    gc();
  }
  console.log(`save time 5 MB / 1 MB: ${(saves[1] / saves[0]).toFixed(2)} (target <= 2)`);
  console.log(`process peak RSS: ${mib(process.resourceUsage().maxRSS * 1024)}`);

  for (const family of PATHOLOGICAL_FAMILIES) {
    const n = Math.max(1, Math.floor(family.large / 20));
    const small = family.make(n);
    const big = family.make(n * 5);
    const t1 = time(() => parseWhole(small)).ms;
    const t2 = time(() => parseWhole(big)).ms;
    const exponent = Math.log(t2 / t1) / Math.log(big.length / small.length);
    const hostile = family.make(family.large);
    const deadline = parseDeadline(hostile.length);
    const guarded = time(() => 0);
    const start = performance.now();
    const result = await buildBaselineGuarded(hostile, { createWorker: nodeParseWorker });
    guarded.ms = performance.now() - start;
    console.log(
      `${family.name}: raw parse ${small.length} B ${ms(t1)}, ${big.length} B ${ms(t2)}, growth exponent ${exponent.toFixed(2)}; guarded parse of ${hostile.length} B: ${result.ok ? 'parsed' : result.reason} after ${ms(guarded.ms)} (deadline ${ms(deadline)})`,
    );
  }
});
