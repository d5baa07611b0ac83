// The author's text survives: every CommonMark example, unedited and with one block edited, and the
// meaning of what the engine writes.
import { describe, expect, test } from 'vitest';
import type { Node as PMNode } from 'prosemirror-model';
import {
  buildBaseline,
  detectMarkdownStyle,
  markdownToDocument,
  renderMarkdown,
  serializeIncremental,
} from './index';
import { markdownSchema } from './schema';
import {
  commonmarkExamples,
  normalizeHtml,
  referenceHtml,
  variantsOf,
} from './conformance-support';
import { KNOWN_MEANING_LIMITS } from './conformance-limits';

const examples = commonmarkExamples();
const style = detectMarkdownStyle('');

function hasRaw(doc: PMNode): boolean {
  let raw = false;
  doc.descendants((node) => {
    if (node.type.name === 'rawBlock' || node.type.name === 'rawInline') raw = true;
    return !raw;
  });
  return raw;
}

// Where each line's text starts and ends; a byte-order mark stands before the first line.
function lineOffsets(body: string): { starts: number[]; ends: number[] } {
  const starts = [body.startsWith('\uFEFF') ? 1 : 0];
  const ends: number[] = [];
  for (let i = body.indexOf('\n'); i >= 0; i = body.indexOf('\n', i + 1)) {
    ends.push(i > 0 && body[i - 1] === '\r' ? i - 1 : i);
    starts.push(i + 1);
  }
  ends.push(body.length);
  return { starts, ends };
}

describe('CommonMark examples', () => {
  test('unedited documents are written back byte for byte', () => {
    let applied = 0;
    let fullOnly = 0;
    const failures: string[] = [];
    for (const example of examples) {
      for (const variant of variantsOf(example.markdown)) {
        const { ok, baseline } = buildBaseline(variant.body);
        expect(ok).toBe(true);
        if (!baseline.spans.length) {
          fullOnly++;
          continue;
        }
        applied++;
        const text = serializeIncremental(markdownToDocument(variant.body), baseline, style);
        if (text !== variant.body)
          failures.push(`#${example.number} ${variant.name}: ${JSON.stringify(text)}`);
      }
    }
    console.log(
      `unedited: ${applied - failures.length}/${applied} byte-identical; ${fullOnly} written in full (no block map)`,
    );
    expect(failures).toEqual([]);
  });

  test('editing one paragraph or heading changes only its lines', () => {
    let edits = 0;
    const failures: string[] = [];
    for (const example of examples) {
      for (const variant of variantsOf(example.markdown)) {
        const { baseline } = buildBaseline(variant.body);
        if (!baseline.spans.length) continue;
        const doc = markdownToDocument(variant.body);
        const { starts, ends } = lineOffsets(variant.body);
        doc.forEach((node, _offset, index) => {
          if (node.type.name !== 'paragraph' && node.type.name !== 'heading') return;
          const edited = node.type.create(node.attrs, markdownSchema.text(`Edited ${index}`));
          const next = doc.replace(
            doc.resolve(0).posAtIndex(index),
            doc.resolve(0).posAtIndex(index + 1),
            new (doc.slice(0).constructor as never as typeof import('prosemirror-model').Slice)(
              (doc.content.constructor as typeof import('prosemirror-model').Fragment).from(edited),
              0,
              0,
            ),
          );
          const span = baseline.spans[index];
          const before = variant.body.slice(0, starts[span.startLine - 1]);
          const after = variant.body.slice(ends[span.endLine - 1]);
          edits++;
          const text = serializeIncremental(next, baseline, style);
          const kept =
            text.startsWith(before) &&
            text.endsWith(after) &&
            text.length >= before.length + after.length;
          const reread = kept && markdownToDocument(text).child(index);
          if (!kept || !reread || !reread.eq(edited))
            failures.push(
              `#${example.number} ${variant.name} block ${index}: ${JSON.stringify(text)}`,
            );
        });
      }
    }
    console.log(
      `one-block edit: ${edits - failures.length}/${edits} edits changed only the edited block's lines and read back as edited`,
    );
    expect(failures).toEqual([]);
  });

  test('what the engine writes means what was read', () => {
    let compared = 0;
    let withRaw = 0;
    const unexpected: string[] = [];
    const held = new Set<number>();
    for (const example of examples) {
      const doc = markdownToDocument(example.markdown);
      if (hasRaw(doc)) {
        withRaw++;
        continue;
      }
      compared++;
      const written = renderMarkdown(doc, style);
      const same =
        normalizeHtml(referenceHtml(written)) === normalizeHtml(referenceHtml(example.markdown));
      if (same) {
        if (KNOWN_MEANING_LIMITS[example.number]) held.add(example.number);
        continue;
      }
      if (!KNOWN_MEANING_LIMITS[example.number]) {
        unexpected.push(
          `#${example.number} (${example.section}): ${JSON.stringify(example.markdown)} -> ${JSON.stringify(written)}`,
        );
      }
    }
    const limits = Object.keys(KNOWN_MEANING_LIMITS).length;
    console.log(
      `meaning kept: ${compared - limits}/${compared} examples without raw nodes (${limits} known dialect limits, ${withRaw} with raw nodes not compared)`,
    );
    expect(unexpected).toEqual([]);
    // A limit that no longer shows is stale and must leave the list.
    expect([...held]).toEqual([]);
  });
});
