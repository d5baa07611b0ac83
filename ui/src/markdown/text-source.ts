// Where each character of a parsed text node stands in its source: escapes (`\*`), character references
// (`&amp;`), CRLF line breaks and the prefixes of continuation lines (`> `, indentation) make the two differ.
import { characterEntities } from 'character-entities';

const REFERENCE = /^&(?:#[xX]([0-9a-fA-F]{1,6})|#([0-9]{1,7})|([A-Za-z][A-Za-z0-9]{1,31}));/;
const ASCII_PUNCTUATION = /[!-/:-@[-`{-~]/;

function decodeReference(match: RegExpExecArray): string | null {
  if (match[3]) return (characterEntities as Record<string, string>)[match[3]] ?? null;
  const code = parseInt(match[1] ?? match[2], match[1] ? 16 : 10);
  if (code === 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return '\uFFFD';
  return String.fromCodePoint(code);
}

/**
 * For a text node's `value` and its `source` slice: the source offset (relative to the slice) at which
 * each value index starts, `value.length + 1` entries; -1 where a value index falls inside one source
 * construct (a reference that stands for several characters). Null when the two cannot be aligned.
 */
export function alignTextToSource(value: string, source: string): number[] | null {
  const map = new Array<number>(value.length + 1);
  let i = 0;
  let j = 0;
  map[0] = 0;
  while (i < value.length) {
    const c = value[i];
    // Escapes and references first: `&amp;` stands for `&` even though the two start alike.
    if (source[j] === '\\' && source[j + 1] === c && ASCII_PUNCTUATION.test(c)) {
      i++;
      j += 2;
      map[i] = j;
      continue;
    }
    if (source[j] === '&') {
      const match = REFERENCE.exec(source.slice(j, j + 40));
      const decoded = match && decodeReference(match);
      if (decoded && value.startsWith(decoded, i)) {
        for (let k = 1; k < decoded.length; k++) map[i + k] = -1;
        i += decoded.length;
        j += match![0].length;
        map[i] = j;
        continue;
      }
    }
    if (source[j] === c) {
      i++;
      j++;
      map[i] = j;
      continue;
    }
    if (c === '\n' && source[j] === '\r' && source[j + 1] === '\n') {
      i++;
      j += 2;
      map[i] = j;
      continue;
    }
    // Whitespace before a line break, and the prefix of the next line, are not part of the value.
    const atLineEnd = c === '\n' && (source[j] === ' ' || source[j] === '\t');
    const atLineStart = value[i - 1] === '\n' && /[ \t>]/.test(source[j] ?? '');
    if (atLineEnd || atLineStart) {
      j++;
      map[i] = j;
      continue;
    }
    return null;
  }
  return j === source.length ? map : null;
}
