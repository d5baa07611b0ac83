/** Toggling line comments over the lines a selection touches. */

export interface TextEdit {
  from: number;
  to: number;
  insert: string;
}

/**
 * The edits that comment out the touched lines, or uncomment them when all
 * non-blank ones already start (after indentation) with `token`.
 */
export function toggleLineCommentEdits(
  text: string,
  from: number,
  to: number,
  token: string,
): TextEdit[] {
  const starts: number[] = [];
  let lineStart = text.lastIndexOf('\n', from - 1) + 1;
  for (;;) {
    starts.push(lineStart);
    const next = text.indexOf('\n', lineStart);
    if (next < 0 || next + 1 > to || (next >= to && to > from)) break;
    lineStart = next + 1;
    if (lineStart > to) break;
  }
  const lines = starts.map((start) => {
    const end = text.indexOf('\n', start);
    const line = text.slice(start, end < 0 ? text.length : end);
    const indent = /^[ \t]*/.exec(line)![0].length;
    return { start, line, indent };
  });
  const filled = lines.filter((l) => l.line.trim() !== '');
  const targets = filled.length ? filled : lines;
  const commented =
    filled.length > 0 && filled.every((l) => l.line.slice(l.indent).startsWith(token));
  if (commented) {
    return targets.map(({ start, line, indent }) => {
      const after = line.slice(indent + token.length);
      const cut = token.length + (after.startsWith(' ') ? 1 : 0);
      return { from: start + indent, to: start + indent + cut, insert: '' };
    });
  }
  const indent = Math.min(...targets.map((l) => l.indent));
  return targets.map(({ start }) => ({
    from: start + indent,
    to: start + indent,
    insert: `${token} `,
  }));
}
