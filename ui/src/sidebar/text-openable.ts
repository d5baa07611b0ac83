const TEXT_EXTENSIONS = new Set(
  (
    'md markdown mdown mkd txt text log json jsonc json5 yaml yml toml ini cfg conf properties env ' +
    'xml plist csv tsv jsonl ndjson c h cc cpp cxx hpp hh hxx inl m mm cs java kt kts scala groovy ' +
    'gradle go rs swift py rb php pl lua jl dart sql proto ts tsx js jsx mjs cjs vue svelte astro ' +
    'css scss less sass html htm svg sh bash zsh fish ps1 bat cmd vim el s asm rst adoc tex org ' +
    'diff patch po pot tmx resx reg'
  ).split(' '),
);

const TEXT_NAMES = new Set(
  (
    'makefile dockerfile license licence readme changelog authors notice procfile gemfile rakefile ' +
    'vagrantfile .gitignore .gitattributes .gitconfig .editorconfig .npmrc .prettierrc .eslintrc ' +
    '.bashrc .zshrc .profile .env'
  ).split(' '),
);

/** The last path segment. */
export function fileNameOf(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return path.slice(cut + 1);
}

/** A file the editor opens as text: a known text extension, or a well-known text file name. */
export function isTextOpenable(path: string): boolean {
  const name = fileNameOf(path).toLowerCase();
  if (TEXT_NAMES.has(name) || name.startsWith('.env')) return true;
  const dot = name.lastIndexOf('.');
  return dot > 0 && TEXT_EXTENSIONS.has(name.slice(dot + 1));
}
