/** The language menu of code blocks: its candidates and how they rank against a query. */

const HIGHLIGHT_NAMES =
  'bash c clojure cpp csharp css dart diff dockerfile elixir erlang go graphql groovy haskell ' +
  'html ini java javascript json julia kotlin less lua makefile markdown matlab objectivec perl ' +
  'php plaintext powershell protobuf python r ruby rust sass scala scss shell sql swift toml ' +
  'typescript vbnet wasm xml yaml';
const ALIASES =
  'cc cpp cs csharp c++ c# golang htm html js json5 jsx kt md mdx mjs objc py rb rs sh ts tsx txt vue yml zsh';

export const LANGUAGE_CANDIDATES: readonly string[] = [
  ...new Set([
    'mermaid',
    'echarts',
    'math',
    'latex',
    'tex',
    ...`${HIGHLIGHT_NAMES} ${ALIASES}`.split(' '),
  ]),
].sort();

export const MENU_SIZE = 8;

const byLength = (a: string, b: string) => a.length - b.length || (a < b ? -1 : a > b ? 1 : 0);

function inOrder(query: string, candidate: string): boolean {
  let at = 0;
  for (const ch of candidate) if (ch === query[at]) at++;
  return at === query.length;
}

/** At most 8 candidates (compared in lower case): prefix matches, then other containing ones, then subsequences. */
export function rankLanguages(query: string, candidates = LANGUAGE_CANDIDATES): string[] {
  const q = query.trim().toLowerCase();
  if (!q) return candidates.slice(0, MENU_SIZE);
  const low = (c: string) => c.toLowerCase();
  const starts = candidates.filter((c) => low(c).startsWith(q)).sort(byLength);
  const contains = candidates
    .filter((c) => !low(c).startsWith(q) && low(c).includes(q))
    .sort(byLength);
  const ordered = candidates
    .filter((c) => !low(c).includes(q) && inOrder(q, low(c)))
    .sort(byLength);
  return [...starts, ...contains, ...ordered].slice(0, MENU_SIZE);
}
