import type { Node as PMNode, ResolvedPos } from 'prosemirror-model';
import { TextSelection, type Command, type EditorState } from 'prosemirror-state';
import { liftListItem, wrapInList } from 'prosemirror-schema-list';
import { nodes } from '../core/schema-types';
import { selectedTopLevelBlocks, topLevelBlockStart } from '../core/top-level-blocks';

export type ListKind = 'bullet' | 'ordered';

/** The innermost list around a position, with its depth. */
export function listAround($pos: ResolvedPos): { node: PMNode; depth: number } | null {
  for (let d = $pos.depth; d > 0; d--) {
    const node = $pos.node(d);
    if (node.type === nodes.list) return { node, depth: d };
  }
  return null;
}

/** Lifts items out of a list of `kind`, switches a list of the other kind, or wraps a new list. */
export function listCommand(kind: ListKind): Command {
  return (state, dispatch) => {
    const { $from } = state.selection;
    const list = listAround($from);
    if (list && list.node.attrs.kind === kind) {
      return liftListItem(nodes.listItem)(state, dispatch);
    }
    if (list) {
      if (dispatch) {
        const attrs: Record<string, unknown> = { ...list.node.attrs, kind };
        if (kind === 'ordered' && !Number.isFinite(attrs.start as number)) attrs.start = 1;
        dispatch(state.tr.setNodeMarkup($from.before(list.depth), null, attrs).scrollIntoView());
      }
      return true;
    }
    return wrapInList(nodes.list, { kind, start: 1, spread: false })(state, dispatch);
  };
}

/** List items touched by the selection, outermost first, with their positions. */
function itemsInSelection(state: EditorState): { node: PMNode; pos: number }[] {
  const { from, to, $from } = state.selection;
  const items: { node: PMNode; pos: number }[] = [];
  // The caret's own item counts even when the range starts inside its paragraph.
  for (let d = $from.depth; d > 0; d--) {
    if ($from.node(d).type === nodes.listItem) {
      items.push({ node: $from.node(d), pos: $from.before(d) });
      break;
    }
  }
  state.doc.nodesBetween(from, to, (node, pos) => {
    if (node.type === nodes.listItem && !items.some((i) => i.pos === pos)) {
      items.push({ node, pos });
    }
    return true;
  });
  return items;
}

/**
 * Toggles task state on the selected items; with no items, wraps the
 * selected paragraphs and headings in a list of unchecked tasks.
 */
export const taskListCommand: Command = (state, dispatch) => {
  const items = itemsInSelection(state);
  if (items.length > 0) {
    const allTasks = items.every((i) => i.node.attrs.checked !== null);
    if (dispatch) {
      const tr = state.tr;
      for (const item of items) {
        tr.setNodeMarkup(item.pos, null, { ...item.node.attrs, checked: allTasks ? null : false });
      }
      dispatch(tr.scrollIntoView());
    }
    return true;
  }
  const { $from } = state.selection;
  const range = selectedTopLevelBlocks(state);
  if (!range) return false;
  const { from: first, to: last } = range;
  const blocks: PMNode[] = [];
  for (let i = first; i <= last; i++) {
    const block = state.doc.child(i);
    if (block.type !== nodes.paragraph && block.type !== nodes.heading) return false;
    blocks.push(block);
  }
  if (dispatch) {
    const start = topLevelBlockStart(state.doc, first);
    const end = start + blocks.reduce((n, b) => n + b.nodeSize, 0);
    const listItems = blocks.map((b) =>
      nodes.listItem.create({ checked: false }, nodes.paragraph.create(null, b.content)),
    );
    const list = nodes.list.create({ kind: 'bullet', start: 1, spread: false }, listItems);
    const tr = state.tr.replaceWith(start, end, list);
    // Keep the caret in the item that holds the text it was in.
    const offset = $from.parentOffset;
    const itemStart = start + 1 + 1 + 1; // list, item, paragraph
    tr.setSelection(
      TextSelection.create(
        tr.doc,
        Math.min(itemStart + offset, itemStart + blocks[0].content.size),
      ),
    );
    dispatch(tr.scrollIntoView());
  }
  return true;
};
