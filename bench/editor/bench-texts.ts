// The bodies the editor benchmark opens, the same in Node (written to a file for the program) and in
// the page (generated there, so that no 20 MB text crosses the automation channel).
import { generateBody } from './body-generator';
import { generateBody as generateNotes } from '../markdown/generate';

/**
 * `note`: a long technical note without definitions, which opens with its far parts unparsed;
 * `definitions`: sections with link and footnote definitions and CRLF line breaks, which must be
 * parsed whole (a definition applies to the whole text).
 */
export type Variant = 'note' | 'definitions';

export interface BenchCase {
  variant: Variant;
  /** Requested size; the body is cut at a block boundary at or just above it. */
  bytes: number;
}

export function benchText({ variant, bytes }: BenchCase): string {
  if (variant === 'note') return generateBody(bytes).text;
  return generateNotes(bytes, { footnoteDefinitions: true, linkDefinitions: true }).replace(
    /\n/g,
    '\r\n',
  );
}

export function caseLabel({ variant, bytes }: BenchCase): string {
  const size = `${(bytes / 1e6).toFixed(1)} MB`;
  return variant === 'note' ? size : `${size} defs+CRLF`;
}
