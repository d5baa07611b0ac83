// Families of inputs on which the parser's cost grows faster than the text (tests and benchmarks).
export interface PathologicalFamily {
  name: string;
  make(n: number): string;
  /** A size that parses quickly and correctly. */
  small: number;
  /** A size far beyond any parse deadline. */
  large: number;
}

export const PATHOLOGICAL_FAMILIES: PathologicalFamily[] = [
  {
    name: 'nested lists with blank lines',
    make: (n) => '- a\n\n  - b\n\n'.repeat(n),
    small: 4,
    // A fast machine parses 6000 of these (72 KB) in Chromium within the deadline.
    large: 18000,
  },
  {
    name: 'nested strong and emphasis',
    make: (n) => '*a **a '.repeat(n) + 'b' + ' a** a*'.repeat(n),
    small: 4,
    large: 4000,
  },
  {
    name: 'mismatched emphasis openers and closers',
    make: (n) => '*a_ '.repeat(n),
    small: 8,
    large: 12000,
  },
  {
    name: 'unclosed link brackets and parentheses',
    make: (n) => '[ (]('.repeat(n),
    small: 8,
    large: 12000,
  },
  {
    name: 'emphasis closers without openers',
    make: (n) => 'a_ '.repeat(n),
    small: 8,
    large: 40000,
  },
];
