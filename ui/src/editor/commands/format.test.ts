import { describe, expect, test } from 'vitest';
import { formatCommand } from './format';
import { linkCommand } from './link-command';
import { markdownOf, markdownWithCaret, run, stateOf } from '../test-support/state-fixture';

function format(id: string, markdown: string, params?: { rows?: number; columns?: number }) {
  const command = formatCommand(id, params);
  if (!command) return null;
  const next = run(command, stateOf(markdown));
  return next ? markdownOf(next) : null;
}

describe('format commands', () => {
  test.each([
    ['heading-2', 'Te‸xt', '## Text\n'],
    ['heading-2', '## Te‸xt', 'Text\n'],
    ['heading-6', '## Te‸xt', '###### Text\n'],
    ['paragraph', '### Te‸xt', 'Text\n'],
    ['bold', 'a «bc» d', 'a **bc** d\n'],
    ['bold', 'a **«bc»** d', 'a bc d\n'],
    ['italic', '«x»', '*x*\n'],
    ['underline', '«x»', '<u>x</u>\n'],
    ['strike', '«x»', '~~x~~\n'],
    ['code', 'a «b» c', 'a `b` c\n'],
    ['quote', 'T‸ext', '> Text\n'],
    ['quote', '> T‸ext', 'Text\n'],
    ['bullet-list', 'T‸ext', '- Text\n'],
    ['ordered-list', 'T‸ext', '1. Text\n'],
    ['bullet-list', '- a‸\n- b', 'a\n\n- b\n'],
    ['ordered-list', '- a‸\n- b', '1. a\n2. b\n'],
    ['bullet-list', '3. a‸\n4. b', '- a\n- b\n'],
    ['task-list', '- a‸\n- b', '- [ ] a\n- b\n'],
    ['task-list', '- [ ] «a\n- [x] b»', '- a\n- b\n'],
    ['task-list', '- [x] «a\n- b»', '- [ ] a\n- [ ] b\n'],
    ['task-list', '# «One\n\nTwo»', '- [ ] One\n- [ ] Two\n'],
    ['code-block', 'le‸t x', '```\nlet x\n```\n'],
    ['code-block', '```js\nx‸\ny\n```', 'x\n\ny\n'],
    ['code-block', 'ab«cd\n\nef»gh', 'ab\n\n```\ncd\nef\n```\n\ngh\n'],
    ['clear', '## «a **b** *c*»', 'a b c\n'],
  ])('%s on %j gives %j', (id, input, output) => {
    expect(format(id, input)).toBe(output);
  });

  test('a code block becomes one paragraph per line, empty lines included, caret at the start', () => {
    const next = run(formatCommand('paragraph')!, stateOf('```\na‸\n\nb\n```'))!;
    expect(next.doc.childCount).toBe(3);
    expect([0, 1, 2].map((i) => next.doc.child(i).textContent)).toEqual(['a', '', 'b']);
    expect(next.selection.head).toBe(1);
  });

  test('a rule is followed by an empty paragraph that takes the caret', () => {
    const next = run(formatCommand('rule')!, stateOf('a‸\n\nb'))!;
    expect(next.doc.toString()).toBe(
      'doc(paragraph("a"), horizontalRule, paragraph, paragraph("b"))',
    );
    expect(next.selection.$head.parent.content.size).toBe(0);
    expect(next.selection.$head.index(0)).toBe(2);
  });

  test('task list refuses blocks other than paragraphs and headings', () => {
    expect(format('task-list', '«a\n\n```\nb\n```»')).toBeNull();
  });

  test('quote wraps every selected block', () => {
    expect(format('quote', '«a\n\nb»')).toBe('> a\n>\n> b\n');
  });

  test('an unknown id has no command', () => {
    expect(formatCommand('sparkle')).toBeNull();
  });

  test('a table is inserted after the current block with its size and the caret in the first cell', () => {
    const next = run(formatCommand('table', { rows: 3, columns: 2.7 })!, stateOf('a‸\n\nb'))!;
    expect(markdownWithCaret(next)).toBe('a\n\n| ‸ |   |\n| - | - |\n|   |   |\n|   |   |\n\nb\n');
    const small = run(formatCommand('table', { rows: 0, columns: -3 })!, stateOf('a‸'))!;
    expect(small.doc.lastChild!.childCount).toBe(1);
    expect(small.doc.lastChild!.firstChild!.childCount).toBe(1);
    const plain = run(formatCommand('table')!, stateOf('a‸'))!;
    expect(markdownOf(plain)).toBe('a\n\n|   |   |\n| - | - |\n|   |   |\n');
  });
});

describe('link command', () => {
  const noPrompt = () => {
    throw new Error('should not ask');
  };

  test('removes the whole link run touched by the caret', () => {
    const next = run(
      linkCommand(noPrompt, 'Link'),
      stateOf('see [the ‸site](https://x.example) now'),
    );
    expect(markdownOf(next!)).toBe('see the site now\n');
  });

  test('links a selected address to itself', () => {
    const next = run(linkCommand(noPrompt, 'Link'), stateOf('call «tel:5550100» now'));
    expect(markdownOf(next!)).toBe('call <tel:5550100> now\n');
  });

  test('asks for other selections: cancel, empty and an address', () => {
    const asked: [string, string][] = [];
    const answer = (value: string | null) => (title: string, initial: string) => {
      asked.push([title, initial]);
      return value;
    };
    expect(run(linkCommand(answer(null), 'Link URL'), stateOf('«word»'))).toBeNull();
    expect(asked).toEqual([['Link URL', 'https://']]);
    expect(
      markdownOf(run(linkCommand(answer('  https://y.example '), 'L'), stateOf('«word»'))!),
    ).toBe('[word](https://y.example)\n');
    expect(markdownOf(run(linkCommand(answer(''), 'L'), stateOf('«word»'))!)).toBe('word\n');
  });

  test('an empty selection away from links does nothing', () => {
    expect(run(linkCommand(noPrompt, 'L'), stateOf('wo‸rd'))).toBeNull();
  });
});
