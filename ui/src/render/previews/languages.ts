/** Language names as written after a fence, reduced to the highlight engine's names. */

const ALIASES: Record<string, string> = {
  js: 'javascript',
  mjs: 'javascript',
  cjs: 'javascript',
  jsx: 'javascript',
  ts: 'typescript',
  mts: 'typescript',
  cts: 'typescript',
  tsx: 'typescript',
  py: 'python',
  rb: 'ruby',
  rs: 'rust',
  kt: 'kotlin',
  kts: 'kotlin',
  sh: 'bash',
  zsh: 'bash',
  'c++': 'cpp',
  cc: 'cpp',
  cxx: 'cpp',
  hpp: 'cpp',
  'c#': 'csharp',
  cs: 'csharp',
  objc: 'objectivec',
  yml: 'yaml',
  md: 'markdown',
  mdx: 'markdown',
  html: 'xml',
  htm: 'xml',
  svg: 'xml',
  vue: 'xml',
  xhtml: 'xml',
  jsonc: 'json',
  json5: 'json',
  gql: 'graphql',
  golang: 'go',
  make: 'makefile',
  mk: 'makefile',
  text: 'plaintext',
  txt: 'plaintext',
};

/** Trimmed, lower-cased, without "language-", cut at whitespace, "," or "{", aliases resolved. */
export function normalizeLanguage(lang: string | null | undefined): string {
  let name = (lang ?? '').trim().toLowerCase();
  if (name.startsWith('language-')) name = name.slice('language-'.length);
  name = name.split(/[\s,{]/, 1)[0];
  return ALIASES[name] ?? name;
}

const LINE_COMMENTS: Record<string, string> = {};
for (const [token, langs] of [
  [
    '//',
    'javascript typescript c cpp csharp java kotlin go rust swift dart php scala groovy jsonc',
  ],
  ['#', 'python ruby bash yaml toml ini makefile dockerfile powershell r'],
  ['--', 'sql lua haskell elm'],
  [';', 'clojure lisp'],
  ['%', 'tex'],
] as const) {
  for (const lang of langs.split(' ')) LINE_COMMENTS[lang] = token;
}

/** The line-comment token of `lang`, or null when the language has none. */
export function lineCommentToken(lang: string | null | undefined): string | null {
  const raw = (lang ?? '').trim().toLowerCase();
  // "jsonc" has comments although highlighting treats it as json.
  if (raw === 'jsonc') return '//';
  return LINE_COMMENTS[normalizeLanguage(lang)] ?? null;
}
