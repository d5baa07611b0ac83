import { Fragment, type NodeType, type ResolvedPos } from 'prosemirror-model';
import { TextSelection, type EditorState, type Transaction } from 'prosemirror-state';
import { findWrapping } from 'prosemirror-transform';
import { nodes } from '../core/schema-types';
import { beforeText } from './before-text';

type Rule = (state: EditorState) => Transaction | null;

/** Before text of a paragraph, for rules that need the whole text to match. */
function paragraphBefore(state: EditorState) {
  const before = beforeText(state);
  if (!before || before.$caret.parent.type !== nodes.paragraph) return null;
  return before;
}

const headingRule: Rule = (state) => {
  const before = paragraphBefore(state);
  const m = before && /^(#{1,6})$/.exec(before.text);
  if (!before || !m) return null;
  const $c = before.$caret;
  const tr = state.tr.delete(before.start, $c.pos);
  tr.setBlockType(before.start, before.start, nodes.heading, { level: m[1].length });
  return tr.setSelection(TextSelection.create(tr.doc, before.start));
};

const quoteRule: Rule = (state) => {
  const before = paragraphBefore(state);
  if (!before || before.text !== '>') return null;
  const tr = state.tr.delete(before.start, before.$caret.pos);
  const $start = tr.doc.resolve(before.start);
  const range = $start.blockRange();
  const wrapping = range && findWrapping(range, nodes.blockquote);
  if (!range || !wrapping) return null;
  return tr.wrap(range, wrapping);
};

/** Turns the caret's paragraph into a list, nesting it when it sits in a list item. */
function makeList(state: EditorState, markerLength: number, attrs: Record<string, unknown>) {
  const before = paragraphBefore(state);
  if (!before) return null;
  const $c = before.$caret;
  const depth = $c.depth; // the paragraph
  const tr = state.tr.delete(before.start, before.start + markerLength);
  const paragraph = tr.doc.resolve(before.start).parent;
  const item = nodes.listItem.create(null, paragraph);
  const list = nodes.list.create(attrs, item);
  const paraPos = $c.before(depth);
  const inItem = depth >= 2 && $c.node(depth - 1).type === nodes.listItem;
  if (!inItem) {
    tr.replaceWith(paraPos, paraPos + paragraph.nodeSize, list);
    return tr.setSelection(TextSelection.create(tr.doc, paraPos + 3));
  }
  const itemNode = $c.node(depth - 1);
  const itemIndex = $c.index(depth - 2);
  if (itemNode.childCount === 1 && itemIndex > 0) {
    // Indent under the previous item: the item goes, its text joins a nested list there.
    const itemPos = $c.before(depth - 1);
    const listNode = $c.node(depth - 2);
    const prev = listNode.child(itemIndex - 1);
    const prevEnd = itemPos; // end of the previous item
    tr.delete(itemPos, itemPos + itemNode.nodeSize - markerLength);
    const last = prev.lastChild;
    if (last && last.type === nodes.list) {
      // Join the nested list the previous item already ends with.
      const insertAt = prevEnd - 2;
      tr.insert(insertAt, item);
      return tr.setSelection(TextSelection.create(tr.doc, insertAt + 2));
    }
    const insertAt = prevEnd - 1;
    tr.insert(insertAt, list);
    return tr.setSelection(TextSelection.create(tr.doc, insertAt + 3));
  }
  tr.replaceWith(paraPos, paraPos + paragraph.nodeSize, list);
  return tr.setSelection(TextSelection.create(tr.doc, paraPos + 3));
}

const bulletRule: Rule = (state) => {
  const before = paragraphBefore(state);
  if (!before || !/^[-*+]$/.test(before.text)) return null;
  return makeList(state, 1, { kind: 'bullet', start: 1, spread: false });
};

const orderedRule: Rule = (state) => {
  const before = paragraphBefore(state);
  const m = before && /^(\d{1,9})\.$/.exec(before.text);
  if (!before || !m) return null;
  return makeList(state, m[0].length, { kind: 'ordered', start: Number(m[1]), spread: false });
};

const taskRule: Rule = (state) => {
  const before = beforeText(state);
  const m = before && /^\[([ xX])\]$/.exec(before.text);
  if (!before || !m) return null;
  const $c = before.$caret;
  if ($c.depth < 2 || $c.node($c.depth - 1).type !== nodes.listItem) return null;
  const itemPos = $c.before($c.depth - 1);
  const item = $c.node($c.depth - 1);
  const tr = state.tr.delete(before.start, $c.pos);
  tr.setNodeMarkup(itemPos, null, { ...item.attrs, checked: m[1] !== ' ' });
  return tr;
};

/** Block rules tried on Space before the inline conversions. */
export const spaceBlockRules: Rule[] = [headingRule, quoteRule, bulletRule, orderedRule, taskRule];

const codeFenceRule: Rule = (state) => {
  const before = paragraphBefore(state);
  const m = before && /^`{3,}(.*)$/.exec(before.text);
  if (!before || !m || before.text.includes('\n')) return null;
  const $c = before.$caret;
  if (!canHold($c, nodes.codeBlock)) return null;
  const lang = m[1].trim();
  const pos = $c.before();
  const end = $c.after();
  const after = $c.parent.textBetween($c.parentOffset, $c.parent.content.size, undefined, '\n');
  const code = nodes.codeBlock.create(
    { lang: lang === '' ? null : lang, meta: null },
    after ? state.schema.text(after) : null,
  );
  const tr = state.tr.replaceWith(pos, end, code);
  return tr.setSelection(TextSelection.create(tr.doc, pos + 1));
};

const ruleRule: Rule = (state) => {
  const before = paragraphBefore(state);
  if (!before || !/^(?:-{3,}|\*{3,}|_{3,})$/.test(before.text)) return null;
  const $c = before.$caret;
  if (!canHold($c, nodes.horizontalRule)) return null;
  const pos = $c.before();
  const rest = $c.parent.content.cut($c.parentOffset);
  const replacement = Fragment.from([
    nodes.horizontalRule.create(),
    nodes.paragraph.create(null, rest),
  ]);
  const tr = state.tr.replaceWith(pos, $c.after(), replacement);
  return tr.setSelection(TextSelection.create(tr.doc, pos + 2));
};

/** Whether the caret's text block may be replaced by a block of `type`. */
function canHold($c: ResolvedPos, type: NodeType): boolean {
  const container = $c.node($c.depth - 1);
  const index = $c.index($c.depth - 1);
  return container.canReplaceWith(index, index + 1, type);
}

/** Block rules tried on Enter before the Enter conversions. */
export const enterBlockRules: Rule[] = [codeFenceRule, ruleRule];
