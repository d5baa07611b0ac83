import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { expect, test } from 'vitest';
import { MESSAGES } from './messages';
import { REQUIRED_KEYS } from './required-keys.test-support';

// Every key the interface can ask for must exist in both languages: the calls of the translate
// function, and key literals handed around as data (toolbar rows, menu tables, status records).

const root = join(__dirname, '..');
const english = MESSAGES.en as Readonly<Record<string, string>>;
const chinese = MESSAGES['zh-CN'] as Readonly<Record<string, string>>;
const areas = new Set(Object.keys(english).map((key) => key.split('.')[0]));

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test(-support)?\.tsx?$/.test(name) ? [path] : [];
  });
}

/** Quoted texts shaped like a key of a known area ("menu.open"), with the file they are in. */
function keyLiterals(): Array<{ key: string; file: string }> {
  const found: Array<{ key: string; file: string }> = [];
  for (const file of sourceFiles(root)) {
    // The table itself, and the protocol list, whose dotted names are shell operations.
    if (file.includes(join('settings', 'messages')) || file.endsWith('protocol.generated.ts'))
      continue;
    const text = readFileSync(file, 'utf8');
    for (const match of text.matchAll(/['"`]([a-z][A-Za-z]*\.[A-Za-z_][\w.]*)['"`]/g)) {
      const key = match[1];
      if (areas.has(key.split('.')[0]) && !/\.(md|json|css|html|png|svg|js|ts)$/.test(key))
        found.push({ key, file: relative(root, file) });
    }
  }
  return found;
}

/** Keys built from a prefix in code (`menu.heading${level}`): the prefix stands for the family. */
function keyTemplates(): Array<{ prefix: string; file: string }> {
  const found: Array<{ prefix: string; file: string }> = [];
  for (const file of sourceFiles(root)) {
    const text = readFileSync(file, 'utf8');
    for (const match of text.matchAll(/\bt(?:ranslate)?\(\s*`([a-z][A-Za-z]*\.[\w.]*)\$\{/g))
      found.push({ prefix: match[1], file: relative(root, file) });
  }
  return found;
}

test('every key literal and translate call in the interface exists in both languages', () => {
  const literals = keyLiterals();
  // The scan itself must see the interface: the shell's and the menu's keys at least.
  expect(literals.some((found) => found.key === 'app.untitled')).toBe(true);
  expect(literals.some((found) => found.key === 'menu.closeWindow')).toBe(true);
  const missing = literals.filter(({ key }) => !(key in english) || !(key in chinese));
  expect(missing).toEqual([]);
  for (const { prefix, file } of keyTemplates()) {
    expect(
      Object.keys(english).some((key) => key.startsWith(prefix)),
      `${file}: ${prefix}…`,
    ).toBe(true);
  }
});

test('the table holds every key of every area, in both languages', () => {
  const absent: string[] = [];
  let count = 0;
  for (const [area, names] of Object.entries(REQUIRED_KEYS)) {
    for (const name of names.split(' ')) {
      count += 1;
      const key = `${area}.${name}`;
      if (!(key in english) || !(key in chinese)) absent.push(key);
    }
  }
  expect(absent).toEqual([]);
  expect(count).toBe(533);
});

test('placeholders match between the languages and use word names only', () => {
  const names = (text: string) => [...text.matchAll(/\{([^{}]*)\}/g)].map((m) => m[1]).sort();
  const differing = Object.keys(english).filter(
    (key) => JSON.stringify(names(english[key])) !== JSON.stringify(names(chinese[key])),
  );
  expect(differing).toEqual([]);
  const malformed = Object.keys(english).filter((key) =>
    names(english[key]).some((name) => !/^\w+$/.test(name)),
  );
  expect(malformed).toEqual([]);
});
