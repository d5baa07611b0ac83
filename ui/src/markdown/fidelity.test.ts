// Saving after one edit made through the editor's document model changes only what was edited: documents
// with definitions, lists, text inside changed blocks, and the edits that used to change meaning.
import { describe, expect, test } from 'vitest';
import { readFileSync } from 'node:fs';
import type { Node as PMNode } from 'prosemirror-model';
import { EditorState, type Transaction } from 'prosemirror-state';
import {
  buildBaseline,
  detectMarkdownStyle,
  markdownSchema as schema,
  markdownToDocument,
  serializeIncremental,
  splitFrontMatter,
} from './index';

/** Saves `body` after `edit` (a transaction on the document read from it). */
function saveAfter(
  body: string,
  edit: (tr: Transaction, doc: PMNode) => void,
  { reread = true } = {},
): string {
  const { ok, baseline } = buildBaseline(body);
  expect(ok).toBe(true);
  const doc = markdownToDocument(body);
  const tr = EditorState.create({ doc }).tr;
  edit(tr, doc);
  const saved = serializeIncremental(tr.doc, baseline, detectMarkdownStyle(body));
  // Whatever was kept, the text reads back as the document the editor holds.
  if (reread) expect(stripPreviews(markdownToDocument(saved))).toEqual(stripPreviews(tr.doc));
  return saved;
}

function stripPreviews(doc: PMNode): unknown {
  return JSON.parse(
    JSON.stringify(doc.toJSON(), (key, value) => (key === 'preview' ? undefined : value)),
  );
}

/** Position just after the first occurrence of `text` in the document's text. */
function after(doc: PMNode, text: string): number {
  let found = -1;
  doc.descendants((node, pos) => {
    if (found >= 0) return false;
    const at = node.isText ? node.text!.indexOf(text) : -1;
    if (at >= 0) found = pos + at + text.length;
    return true;
  });
  if (found < 0) throw new Error(`no ${JSON.stringify(text)} in the document`);
  return found;
}

function range(doc: PMNode, text: string): [number, number] {
  const end = after(doc, text);
  return [end - text.length, end];
}

/** Position before top-level block `index`. */
function beforeBlock(doc: PMNode, index: number): number {
  let pos = 0;
  for (let i = 0; i < index; i++) pos += doc.child(i).nodeSize;
  return pos;
}

const para = (text: string) => schema.node('paragraph', null, schema.text(text));
const fixture = (name: string) =>
  splitFrontMatter(readFileSync(new URL(`./fixtures/${name}`, import.meta.url), 'utf8')).body;

describe('documents with link and footnote definitions', () => {
  const api = fixture('api-reference.md');

  test.each([
    ['a word typed into a paragraph', 'for details', ' here'],
    ['a word typed into a heading', 'getCertificates', 'Sync'],
    ['a word typed into a table cell', 'boolean', 'ish'],
    ['a word typed into a list item', 'Object (optional', ', deprecated'],
    ['a word typed into a callout', 'first', ' of all'],
  ])('%s changes only that point', (_, anchor, word) => {
    const saved = saveAfter(api, (tr, doc) => tr.insertText(word, after(doc, anchor)));
    const at = api.indexOf(anchor) + anchor.length;
    expect(saved).toBe(api.slice(0, at) + word + api.slice(at));
  });

  test('emphasis, escapes, entities and link targets elsewhere stay as written', () => {
    const saved = saveAfter(api, (tr, doc) =>
      tr.insertText(' now', after(doc, 'Manage browser sessions')),
    );
    for (const kept of [
      '_macOS_',
      'Record\\<string, any\\>',
      '[Certificate[]](structures/certificate.md)',
      '__partition__',
      'a?b=1&c=2',
      'www\\.example.com',
      '[the guide][guide]',
      '[^perf]',
    ])
      expect(saved).toContain(kept);
  });

  test('a definition moved to the end of the document is copied as read', () => {
    const saved = saveAfter(
      'Intro [a].\n\n[a]: <https://x.org/a b> "T"\n\nMore text.\n',
      (tr, doc) => {
        const definition = doc.child(1);
        tr.delete(beforeBlock(doc, 1), beforeBlock(doc, 2));
        tr.insert(tr.doc.content.size, definition);
      },
    );
    expect(saved).toBe('Intro [a].\n\nMore text.\n\n[a]: <https://x.org/a b> "T"\n');
  });
});

describe('lists', () => {
  const changelog = fixture('changelog.md');

  test('typing into one item leaves the other items, their markers and indentation as read', () => {
    const saved = saveAfter(changelog, (tr, doc) =>
      tr.insertText(' quickly', after(doc, 'Memory leak')),
    );
    const at = changelog.indexOf('Memory leak') + 'Memory leak'.length;
    expect(saved).toBe(changelog.slice(0, at) + ' quickly' + changelog.slice(at));
  });

  test.each([
    ['a bullet item', 'New option', '- Windows paths', '- Item\n'],
    [
      'an ordered item with ) delimiters, the next numbers kept as read',
      'Wrong exit code',
      '3) Memory',
      '3) Item\n',
    ],
    ['an item of a list with repeated numbers', 'is now the default', '1. The `init`', '2. Item\n'],
    ['a plus item', 'Second plus entry', '\n\n[2.4.0]', '\n+ Item'],
  ])('inserting %s writes only the new item', (_, anchor, before, written) => {
    const saved = saveAfter(changelog, (tr, doc) => {
      const $pos = doc.resolve(after(doc, anchor));
      expect($pos.node($pos.depth - 1).type.name).toBe('listItem');
      tr.insert($pos.after($pos.depth - 1), schema.node('listItem', null, para('Item')));
    });
    // The new item goes after the item holding the anchor.
    const at = changelog.indexOf(before, changelog.indexOf(anchor));
    expect(saved).toBe(changelog.slice(0, at) + written + changelog.slice(at));
  });

  test('deleting an item keeps the others as read', () => {
    const saved = saveAfter(changelog, (tr, doc) => {
      const $pos = doc.resolve(after(doc, 'New option'));
      tr.delete($pos.before($pos.depth - 1), $pos.after($pos.depth - 1));
    });
    expect(saved).toBe(changelog.replace('- New option `retries` (default: 3)\n', ''));
  });

  test('typing into a nested item keeps its siblings and its parent as read', () => {
    const body = fixture('long-list.md');
    const saved = saveAfter(body, (tr, doc) => tr.insertText(' deep', after(doc, 'Level three')));
    expect(saved).toBe(body.replace('Level three', 'Level three deep'));
  });

  test('a task box ticked in one item changes that item only', () => {
    const body = '- [ ] one\n-   [x] two\n* not the same list\n';
    const saved = saveAfter(body, (tr, doc) => {
      const $pos = doc.resolve(after(doc, 'one'));
      tr.setNodeMarkup($pos.before($pos.depth - 1), null, { checked: true, aligned: false });
    });
    expect(saved).toBe('- [x] one\n-   [x] two\n* not the same list\n');
  });
});

describe('text inside a changed block', () => {
  test.each([
    ['emphasis with underscores', 'A _x_ and __y__ b.\n', 'b', ' c', 'A _x_ and __y__ b c.\n'],
    ['escapes and entities', 'A \\~ &amp; &copy; b.\n', 'b', ' c', 'A \\~ &amp; &copy; b c.\n'],
    ['a wiki link', 'See [[Note]] and b.\n', 'b', ' c', 'See [[Note]] and b c.\n'],
    ['a link destination with &', '[t](/a?b=1&c=2) b.\n', 'b', ' c', '[t](/a?b=1&c=2) b c.\n'],
    [
      'typing inside emphasis keeps its delimiters',
      'A _long word_ b.\n',
      'long',
      'er',
      'A _longer word_ b.\n',
    ],
    [
      'typing inside a link keeps its target',
      'A [the site](https://x.org "T") b.\n',
      'the',
      're',
      'A [there site](https://x.org "T") b.\n',
    ],
    [
      'a CRLF paragraph keeps its line endings',
      'a\r\nb _c_\r\nd\r\n',
      'd',
      'e',
      'a\r\nb _c_\r\nde\r\n',
    ],
    ['a quoted paragraph keeps its lazy line', '> a\nb _c_\n', 'a', 'x', '> ax\nb _c_\n'],
  ])('%s', (_, body, anchor, word, saved) => {
    expect(saveAfter(body, (tr, doc) => tr.insertText(word, after(doc, anchor)))).toBe(saved);
  });

  test('a mark toggled on a word writes only that word', () => {
    const body = 'One _two_ three \\* four.\n';
    const saved = saveAfter(body, (tr, doc) =>
      tr.addMark(...range(doc, 'three'), schema.mark('strong')),
    );
    expect(saved).toBe('One _two_ **three** \\* four.\n');
  });
});

describe('edits that used to change what the text means', () => {
  test.each([
    ['strong around code', '**`code` word!**\n', 'word', 's', '**`code` words!**\n'],
    [
      'a link whose text holds code',
      '[`_id` of type](url)\n',
      'of',
      's',
      '[`_id` ofs type](url)\n',
    ],
  ])('%s survives a save of its block', (_, body, anchor, word, saved) => {
    expect(saveAfter(body, (tr, doc) => tr.insertText(word, after(doc, anchor)))).toBe(saved);
  });

  test.each([
    ['strong around code', '**`code` word!**'],
    ['a link whose text holds code', '[`_id` of type](url)'],
    ['emphasis inside strong with spaces between', '***A* *B* c**'],
  ])('%s is written back by the writer with its meaning', (_, text) => {
    // A new block of the same content, written entirely by the writer.
    const saved = saveAfter('x\n', (tr, doc) => {
      tr.insert(doc.content.size, markdownToDocument(text).firstChild!);
    });
    expect(markdownToDocument(saved).child(1).toJSON()).toEqual(
      markdownToDocument(text).firstChild!.toJSON(),
    );
  });

  test.each([
    [
      'typed',
      'see it\n',
      (tr: Transaction, doc: PMNode) => tr.insertText('http://a.b ', after(doc, 'see ')),
    ],
    [
      'a bare URL whose link is removed',
      'see http://a.b\n',
      (tr: Transaction, doc: PMNode) =>
        tr.removeMark(...range(doc, 'http://a.b'), schema.marks.link),
    ],
    [
      'www. address typed',
      'see it\n',
      (tr: Transaction, doc: PMNode) => tr.insertText('www.a.org ', after(doc, 'see ')),
    ],
    [
      'e-mail address typed',
      'see it\n',
      (tr: Transaction, doc: PMNode) => tr.insertText('me@a.org ', after(doc, 'see ')),
    ],
  ])('an address in text (%s) does not open as a link', (_, body, edit) => {
    const saved = saveAfter(body, edit);
    let links = 0;
    markdownToDocument(saved).descendants(
      (n) => void (links += n.marks.filter((m) => m.type.name === 'link').length),
    );
    expect(links).toBe(0);
  });

  test('a paragraph inserted at the top of a file with a byte-order mark', () => {
    const body = '\uFEFF# Heading\n\nText\n';
    expect(saveAfter(body, (tr) => tr.insert(0, para('New')))).toBe(
      '\uFEFFNew\n\n# Heading\n\nText\n',
    );
  });

  test.each([
    ['bullet', '- a\n\n## H\n\n- b\n', '- a\n\n* b\n'],
    ['star bullet', '* a\n\n## H\n\n* b\n', '* a\n\n- b\n'],
    ['ordered', '1. a\n\n## H\n\n1. b\n', '1. a\n\n1) b\n'],
  ])('deleting the block between two %s lists keeps them two lists', (_, body, saved) => {
    expect(saveAfter(body, (tr, doc) => tr.delete(beforeBlock(doc, 1), beforeBlock(doc, 2)))).toBe(
      saved,
    );
  });

  test.each([
    ['an unclosed code fence', '```js\nlet a;\n', '```js\nlet a;\n```\n\nNew\n'],
    ['an unclosed fence with blank lines at the end', '~~~\ncode\n\n', '~~~\ncode\n\n~~~\n\nNew\n'],
    ['an unclosed math block', '$$\nx^2\n', '$$\nx^2\n$$\n\nNew\n'],
  ])('a block added after %s ends it first', (_, body, saved) => {
    expect(saveAfter(body, (tr, doc) => tr.insert(doc.content.size, para('New')))).toBe(saved);
  });

  test('a block added after an HTML block that runs to the end ends it with its end tag', () => {
    const body = '<style>\np { color: red }\n';
    // The end tag becomes part of the HTML block as read back: that is the one byte change outside the edit.
    const saved = saveAfter(body, (tr, doc) => tr.insert(doc.content.size, para('New')), {
      reread: false,
    });
    expect(saved).toBe('<style>\np { color: red }\n</style>\n\nNew\n');
    const blocks = markdownToDocument(saved).toJSON().content;
    expect(blocks.map((b: { type: string }) => b.type)).toEqual(['rawBlock', 'paragraph']);
    expect(blocks[1].content).toEqual([{ type: 'text', text: 'New' }]);
  });
});

describe('bytes that belong to no block', () => {
  test.each([
    [
      'appending a block keeps the final line break',
      'a\n\nb\n',
      (tr: Transaction, doc: PMNode) => tr.insert(doc.content.size, para('New')),
      'a\n\nb\n\nNew\n',
    ],
    [
      'deleting the last block keeps the final line breaks',
      'a\n\nb\r\n\r\n',
      (tr: Transaction, doc: PMNode) => tr.delete(beforeBlock(doc, 1), doc.content.size),
      'a\r\n\r\n',
    ],
    [
      'a body without a final line break gains none',
      'a\n\nb',
      (tr: Transaction, doc: PMNode) => tr.insert(doc.content.size, para('New')),
      'a\n\nb\n\nNew',
    ],
  ])('%s', (_, body, edit, saved) => {
    expect(saveAfter(body, edit)).toBe(saved);
  });

  test('a top-level details group keeps the block map: an edit after it leaves it as read', () => {
    const body = '<details>\n<summary>More</summary>\n\nInside _x_\n\n</details>\n\nText _y_\n';
    expect(saveAfter(body, (tr, doc) => tr.insertText('!', after(doc, 'Text')))).toBe(
      '<details>\n<summary>More</summary>\n\nInside _x_\n\n</details>\n\nText! _y_\n',
    );
    expect(saveAfter(body, (tr, doc) => tr.insertText('!', after(doc, 'Inside')))).toBe(
      '<details>\n<summary>More</summary>\n\nInside! _x_\n\n</details>\n\nText _y_\n',
    );
  });
});
