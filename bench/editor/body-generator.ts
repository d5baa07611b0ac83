// Deterministic Markdown bodies of a given size with the mix of a long
// technical note: headings, paragraphs with marks and links, lists, tasks,
// quotes, tables and fenced code. About 620 bytes per block on average.

const WORDS = (
  'the editor keeps every block of text as it was written and saves only what changed ' +
  'while the preview shows formulas diagrams and code in place of their source lines'
).split(' ');

function words(seed: number, count: number): string {
  const out: string[] = [];
  for (let i = 0; i < count; i++) out.push(WORDS[(seed * 7 + i * 13) % WORDS.length]);
  return out.join(' ');
}

function block(i: number): string {
  switch (i % 10) {
    case 0:
      return `## Section ${i}: ${words(i, 5)}`;
    case 1:
    case 2:
    case 5:
      return `${words(i, 55)} **${words(i + 1, 3)}** and *${words(i + 2, 2)}* with a [link](https://example.org/${i}) and \`code ${i}\`. ${words(i + 3, 62)}.`;
    case 3:
      return Array.from({ length: 6 }, (_, k) => `- ${words(i + k, 17)}`).join('\n');
    case 4:
      return (
        '```js\n' +
        Array.from(
          { length: 13 },
          (_, k) => `const v${k} = compute(${i}, ${k}); // ${words(i + k, 4)}`,
        ).join('\n') +
        '\n```'
      );
    case 6:
      return `> ${words(i, 68)}\n> ${words(i + 5, 55)}`;
    case 7:
      return (
        '| name | value | note |\n|---|---:|---|\n' +
        Array.from({ length: 8 }, (_, k) => `| row ${k} | ${i * k} | ${words(i + k, 6)} |`).join(
          '\n',
        )
      );
    case 8:
      return Array.from(
        { length: 5 },
        (_, k) => `- [${k % 2 ? 'x' : ' '}] ${words(i + k, 19)}`,
      ).join('\n');
    default:
      return `${words(i, 82)}, ${words(i + 9, 68)}.`;
  }
}

/** A body of at least `bytes` UTF-8 bytes, cut at a block boundary. */
export function generateBody(bytes: number): { text: string; blocks: number } {
  const parts: string[] = [];
  let size = 0;
  let i = 0;
  while (size < bytes) {
    const b = block(i++);
    parts.push(b);
    size += b.length + 2;
  }
  return { text: parts.join('\n\n') + '\n', blocks: parts.length };
}
