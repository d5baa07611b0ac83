import { Fragment, Slice, type Node as PMNode } from 'prosemirror-model';
import { liftListItem, splitListItem } from 'prosemirror-schema-list';
import { TextSelection, type Command, type EditorState } from 'prosemirror-state';
import { ReplaceAroundStep } from 'prosemirror-transform';
import { nodes } from '../core/schema-types';

/** Where an empty caret sits when it is in a paragraph directly inside a list item. */
interface ListCaret {
  paragraph: PMNode;
  paragraphIndex: number;
  item: PMNode;
  itemIndex: number;
  itemPos: number;
  list: PMNode;
  listPos: number;
  listDepth: number;
  nested: boolean;
  offset: number;
}

function listCaret(state: EditorState): ListCaret | null {
  const { $from, empty } = state.selection;
  const d = $from.depth;
  if (!empty || d < 3 || $from.parent.type !== nodes.paragraph) return null;
  const item = $from.node(d - 1);
  const list = $from.node(d - 2);
  if (item.type !== nodes.listItem || list.type !== nodes.list) return null;
  const listDepth = d - 2;
  return {
    paragraph: $from.parent,
    paragraphIndex: $from.index(d - 1),
    item,
    itemIndex: $from.index(listDepth),
    itemPos: $from.before(d - 1),
    list,
    listPos: $from.before(listDepth),
    listDepth,
    nested: listDepth > 1 && $from.node(listDepth - 1).type === nodes.listItem,
    offset: $from.parentOffset,
  };
}

const isEmptyItem = (item: PMNode) =>
  item.childCount === 1 &&
  item.firstChild!.type === nodes.paragraph &&
  item.firstChild!.content.size === 0;

/**
 * Replaces the list by the items before, the lifted item's content as
 * blocks and the items after; the caret keeps its offset in the paragraph.
 */
function lift(state: EditorState, c: ListCaret): Command {
  return (_, dispatch) => {
    if (dispatch) {
      const items: PMNode[] = [];
      c.list.forEach((i) => items.push(i));
      const before = items.slice(0, c.itemIndex);
      const after = items.slice(c.itemIndex + 1);
      const parts: PMNode[] = [];
      if (before.length > 0) parts.push(nodes.list.create(c.list.attrs, before));
      const liftedStart = c.listPos + parts.reduce((n, p) => n + p.nodeSize, 0);
      let caret = liftedStart + 1 + c.offset;
      c.item.forEach((child, _offset, index) => {
        if (index < c.paragraphIndex) caret += child.nodeSize;
        parts.push(child);
      });
      if (after.length > 0) {
        const attrs = { ...c.list.attrs };
        if (attrs.kind === 'ordered') {
          const shown = before.filter((i) => !i.attrs.aligned).length;
          attrs.start = (Number(c.list.attrs.start) || 1) + shown;
        }
        parts.push(nodes.list.create(attrs, after));
      }
      const tr = state.tr.replaceWith(c.listPos, c.listPos + c.list.nodeSize, parts);
      tr.setSelection(TextSelection.create(tr.doc, caret));
      dispatch(tr.scrollIntoView());
    }
    return true;
  };
}

function newItemAttrs(item: PMNode) {
  return { checked: item.attrs.checked === null ? null : false, aligned: false };
}

/** Enter inside list items: ends lists, splits items and restores markers. */
export const listEnter: Command = (state, dispatch) => {
  const c = listCaret(state);
  if (!c) return false;
  const tr = state.tr;
  if (c.item.attrs.aligned) {
    if (!c.nested) return lift(state, c)(state, dispatch);
    if (isEmptyItem(c.item)) {
      if (dispatch)
        dispatch(tr.setNodeMarkup(c.itemPos, null, { ...c.item.attrs, aligned: false }));
      return true;
    }
    return splitIntoNewItem(state, c, { checked: null, aligned: false }, dispatch);
  }
  if (isEmptyItem(c.item)) return lift(state, c)(state, dispatch);
  if (c.paragraphIndex > 0) {
    const isLast = c.paragraphIndex === c.item.childCount - 1;
    if (c.paragraph.content.size !== 0 || !isLast) return false;
    if (dispatch) {
      const paraPos = state.selection.$from.before();
      tr.delete(paraPos, paraPos + c.paragraph.nodeSize);
      const insertAt = tr.mapping.map(c.itemPos + c.item.nodeSize);
      tr.insert(insertAt, nodes.listItem.create(newItemAttrs(c.item), nodes.paragraph.create()));
      tr.setSelection(TextSelection.create(tr.doc, insertAt + 2));
      dispatch(tr.scrollIntoView());
    }
    return true;
  }
  if (c.item.childCount === 1) {
    return splitListItem(nodes.listItem, newItemAttrs(c.item))(state, dispatch);
  }
  return splitIntoNewItem(state, c, newItemAttrs(c.item), dispatch);
};

/** Moves the text after the caret into a new item right after the current one. */
function splitIntoNewItem(
  state: EditorState,
  c: ListCaret,
  attrs: Record<string, unknown>,
  dispatch: ((tr: import('prosemirror-state').Transaction) => void) | undefined,
): boolean {
  if (dispatch) {
    const $from = state.selection.$from;
    const rest = c.paragraph.content.cut(c.offset);
    const tr = state.tr.delete($from.pos, $from.end());
    const insertAt = tr.mapping.map(c.itemPos + c.item.nodeSize);
    tr.insert(insertAt, nodes.listItem.create(attrs, nodes.paragraph.create(null, rest)));
    tr.setSelection(TextSelection.create(tr.doc, insertAt + 2));
    dispatch(tr.scrollIntoView());
  }
  return true;
}

/** Backspace around lists: joins a following paragraph, removes markers, lifts items. */
export const listBackspace: Command = (state, dispatch) => {
  const { $from, empty } = state.selection;
  if (!empty) return false;
  // A top-level paragraph right after a list joins the list's last item.
  if ($from.depth === 1 && $from.parent.type === nodes.paragraph && $from.parentOffset === 0) {
    const index = $from.index(0);
    const prev = index > 0 ? state.doc.child(index - 1) : null;
    if (prev && prev.type === nodes.list) {
      if (dispatch) {
        const paraPos = $from.before(1);
        const para = $from.parent;
        const tr = state.tr.delete(paraPos, paraPos + para.nodeSize);
        const insertAt = paraPos - 2; // inside the last item, before its end
        tr.insert(insertAt, para);
        tr.setSelection(TextSelection.create(tr.doc, insertAt + 1));
        dispatch(tr.scrollIntoView());
      }
      return true;
    }
    return false;
  }
  const c = listCaret(state);
  if (!c || c.paragraphIndex !== 0) return false;
  if (c.item.attrs.aligned) {
    if (c.paragraph.content.size !== 0 && c.offset !== 0) return false;
    if (c.item.childCount > 1) return lift(state, c)(state, dispatch);
    if (dispatch) {
      const only = c.list.childCount === 1;
      const from = only ? c.listPos : c.itemPos;
      const to = only ? c.listPos + c.list.nodeSize : c.itemPos + c.item.nodeSize;
      const tr = state.tr.delete(from, to);
      const target = TextSelection.findFrom(
        tr.doc.resolve(Math.min(from, tr.doc.content.size)),
        -1,
        true,
      );
      if (target) tr.setSelection(target);
      else {
        const next = TextSelection.findFrom(tr.doc.resolve(0), 1, true);
        if (next) tr.setSelection(next);
      }
      dispatch(tr.scrollIntoView());
    }
    return true;
  }
  if (isEmptyItem(c.item)) {
    if (dispatch) {
      dispatch(
        state.tr.setNodeMarkup(c.itemPos, null, { ...c.item.attrs, aligned: true, checked: null }),
      );
    }
    return true;
  }
  if (c.offset === 0) return lift(state, c)(state, dispatch);
  return false;
};

/** Sinks the item into a nested list that copies the list's attributes. */
export const sinkItem: Command = (state, dispatch) => {
  const { $from, $to } = state.selection;
  const range = $from.blockRange(
    $to,
    (node) => node.childCount > 0 && node.firstChild!.type === nodes.listItem,
  );
  if (!range || range.startIndex === 0) return false;
  const parent = range.parent;
  const nodeBefore = parent.child(range.startIndex - 1);
  if (nodeBefore.type !== nodes.listItem) return false;
  if (dispatch) {
    const nestedBefore = nodeBefore.lastChild?.type === nodes.list;
    const inner = Fragment.from(nestedBefore ? nodes.listItem.create() : null);
    const nestedList = nodes.list.create({ ...parent.attrs, start: 1 }, inner);
    const slice = new Slice(
      Fragment.from(nodes.listItem.create(null, Fragment.from(nestedList))),
      nestedBefore ? 3 : 1,
      0,
    );
    const before = range.start;
    const after = range.end;
    const step = new ReplaceAroundStep(
      before - (nestedBefore ? 3 : 1),
      after,
      before,
      after,
      slice,
      1,
      true,
    );
    dispatch(state.tr.step(step).scrollIntoView());
  }
  return true;
};

export const liftItem: Command = liftListItem(nodes.listItem);
