// Realistic Markdown bodies of a given size: headed sections with marked-up paragraphs (Latin and CJK),
// lists, tables, fenced code, math, HTML blocks, quotes and footnotes.
export interface BodyOptions {
  /** Write footnote definitions. */
  footnoteDefinitions: boolean;
  /** Write link reference definitions, each used by a reference link in its section. */
  linkDefinitions?: boolean;
}

// Counted without Node's Buffer, so that pages built from these bodies can generate them too.
const encoder = new TextEncoder();
const utf8Length = (text: string) => encoder.encode(text).length;

const WORDS =
  'lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore'.split(
    ' ',
  );
const CJK = '随笔成页的承诺是作者的文字在编辑之后依然保留原样未改动的段落逐字节写回';

function words(seed: number, n: number): string {
  const out: string[] = [];
  for (let i = 0; i < n; i++) out.push(WORDS[(seed * 7 + i * 13) % WORDS.length]);
  return out.join(' ');
}

function cjk(seed: number, n: number): string {
  let s = '';
  for (let i = 0; i < n; i++) s += CJK[(seed * 5 + i * 3) % CJK.length];
  return s;
}

function section(i: number, options: BodyOptions): string {
  const parts = [
    `## Section ${i}: ${words(i, 3)}`,
    `${words(i, 12)} **${words(i + 1, 2)}** and *${words(i + 2, 2)}* with \`code_${i}\`, a [link](https://example.org/${i} "T${i}") and $x_${i}^2$.${' '}${cjk(i, 40)}[^${i}]`,
    `${cjk(i + 1, 60)}，包含**加粗**和*强调*以及 ~~删除~~ 文字。 ${words(i + 3, 20)}`,
    `- ${words(i, 4)}\n- [x] ${cjk(i, 8)}\n- ${words(i + 4, 5)}\n  - nested ${i}\n  - ${cjk(i + 2, 6)}`,
    `1. first ${i}\n2. second with *em*\n3. third`,
    `| Name | Value | 说明 |\n| :--- | ---: | :-: |\n| a${i} | ${i} | ${cjk(i, 4)} |\n| b${i} | ${i * 2} | ${cjk(i + 1, 4)} |`,
    '```ts\n' + `function f${i}(x: number): number {\n  return x * ${i};\n}\n` + '```',
    `$$\n\\sum_{k=0}^{${i}} k^2 = \\frac{n(n+1)(2n+1)}{6}\n$$`,
    `<div class="note" style="color: #333">HTML block ${i}</div>`,
    `> ${words(i + 5, 10)}\n> ${cjk(i + 3, 20)}`,
    `${words(i + 6, 25)} ${cjk(i + 4, 30)}`,
  ];
  if (options.footnoteDefinitions) parts.push(`[^${i}]: Footnote ${i}: ${words(i, 6)}`);
  if (options.linkDefinitions)
    parts.push(
      `See [the note on ${words(i, 2)}][ref-${i}] again.`,
      `[ref-${i}]: https://example.org/notes/${i} "Note ${i}"`,
    );
  return parts.join('\n\n');
}

/** A body of at least `bytes` UTF-8 bytes (approximately). */
export function generateBody(bytes: number, options: BodyOptions): string {
  const sections: string[] = [];
  let size = 0;
  for (let i = 1; size < bytes; i++) {
    const s = section(i, options);
    sections.push(s);
    size += utf8Length(s) + 2;
  }
  return sections.join('\n\n') + '\n';
}
