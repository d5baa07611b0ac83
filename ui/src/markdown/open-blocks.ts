// Blocks that run to the end of the text when nothing closes them: a code or math fence, an HTML block of
// the kinds that end only at their end marker, a container directive. A block written after one of them
// would become part of it, so it is ended first.
import type { Node as PMNode } from 'prosemirror-model';

const HTML_ENDS: [RegExp, (m: RegExpExecArray) => string][] = [
  [/^ {0,3}<(script|pre|style|textarea)(?=[ \t>]|$)/i, (m) => `</${m[1]}>`],
  [/^ {0,3}<!--/, () => '-->'],
  [/^ {0,3}<\?/, () => '?>'],
  [/^ {0,3}<![A-Za-z]/, () => '>'],
  [/^ {0,3}<!\[CDATA\[/, () => ']]>'],
];

/** What ends `node` (its text as read is `source`) when nothing did: empty when it is closed. */
export function closerOfOpenBlock(node: PMNode, source: string, nl: string): string {
  const lines = source.split(/\r?\n/);
  const first = lines[0];
  const rest = lines.slice(1);
  const lastLine = rest[rest.length - 1];
  switch (node.type.name) {
    case 'codeBlock': {
      const fence = /^ {0,3}(`{3,}|~{3,})/.exec(first);
      if (!fence) return '';
      const char = fence[1][0] === '`' ? '`' : '~';
      const closes = new RegExp(`^ {0,3}\\${char}{${fence[1].length},}[ \\t]*$`);
      return lastLine !== undefined && closes.test(lastLine) ? '' : nl + fence[1];
    }
    case 'mathBlock': {
      const fence = /^ {0,3}(\${2,})[^$]*$/.exec(first);
      if (!fence) return '';
      const closes = new RegExp(`^ {0,3}\\\${${fence[1].length},}[ \\t]*$`);
      return lastLine !== undefined && closes.test(lastLine) ? '' : nl + fence[1];
    }
    case 'rawBlock': {
      const directive = /^ {0,3}(:{3,})[A-Za-z]/.exec(first);
      if (directive)
        return lastLine !== undefined && /^ {0,3}:{3,}[ \t]*$/.test(lastLine)
          ? ''
          : nl + directive[1];
      for (const [start, end] of HTML_ENDS) {
        const match = start.exec(first);
        if (!match) continue;
        const marker = end(match);
        const after = source.slice(match[0].length);
        return after.toLowerCase().includes(marker.toLowerCase()) ? '' : nl + marker;
      }
      return '';
    }
    default:
      return '';
  }
}
