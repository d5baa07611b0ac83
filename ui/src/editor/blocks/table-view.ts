/**
 * Tables: the cells are edited in place; a toolbar above offers the size
 * grid, column alignment, a menu of row and column operations and delete.
 */
import type { Node as PMNode } from 'prosemirror-model';
import { NodeSelection, TextSelection } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import { button, el, island, lineIcon } from './dom';
import type { BlockEnv } from './env';
import {
  alignColumn,
  applyTableOp,
  buildTable,
  cellTextPos,
  readMatrix,
  resizeMatrix,
  tableWidth,
  TABLE_OPS,
  type Align,
  type Matrix,
  type TableOp,
} from './table-ops';
import type { SelectionAwareView } from './selection-aware';

const GRID_ROWS = 8;
const GRID_COLS = 10;
const ICON = 15;
const icons = {
  size: lineIcon(
    '<rect x="2" y="2.5" width="12" height="11" rx="1.5"/><path d="M2 6.25h12M2 9.75h12M6 2.5v11M10 2.5v11"/>',
    ICON,
  ),
  left: lineIcon('<path d="M2.5 3.5h11M2.5 6.5h7M2.5 9.5h11M2.5 12.5h7"/>', ICON),
  center: lineIcon('<path d="M2.5 3.5h11M4.5 6.5h7M2.5 9.5h11M4.5 12.5h7"/>', ICON),
  right: lineIcon('<path d="M2.5 3.5h11M6.5 6.5h7M2.5 9.5h11M6.5 12.5h7"/>', ICON),
  menu: lineIcon(
    '<circle cx="3.5" cy="8" r=".6"/><circle cx="8" cy="8" r=".6"/><circle cx="12.5" cy="8" r=".6"/>',
    ICON,
  ),
  remove: lineIcon(
    '<path d="M2.75 4.25h10.5M6.25 4.25V2.75h3.5v1.5M4 4.25l.75 9h6.5l.75-9M6.75 6.75v4M9.25 6.75v4"/>',
    ICON,
  ),
};

export function tableView(
  env: BlockEnv,
  initial: PMNode,
  view: EditorView,
  getPos: () => number | undefined,
): SelectionAwareView {
  let node = initial;
  const t = env.editor.translate;
  const dom = el('div', 'md-table-wrap');
  dom.dataset.active = 'off';
  let active = false;
  const bar = island(
    el('div', 'md-table-bar', { role: 'toolbar', 'aria-label': t('table.toolbar') }),
  );
  const left = el('div', 'md-table-bar-group');
  const right = el('div', 'md-table-bar-group');
  const sizeBtn = button('md-table-btn md-table-size', t('table.size'), icons.size);
  const divider = el('span', 'md-table-divider');
  const aligns: [Exclude<Align, null>, HTMLButtonElement][] = [
    ['left', button('md-table-btn', t('table.alignLeft'), icons.left)],
    ['center', button('md-table-btn', t('table.alignCenter'), icons.center)],
    ['right', button('md-table-btn', t('table.alignRight'), icons.right)],
  ];
  const menuBtn = button('md-table-btn md-table-menu-btn', t('table.menu'), icons.menu);
  const deleteBtn = button('md-table-btn md-table-delete', t('table.delete'), icons.remove);
  left.append(sizeBtn, divider, ...aligns.map(([, b]) => b));
  right.append(menuBtn, deleteBtn);
  bar.append(left, right);
  const table = el('table', 'md-table');
  const tbody = el('tbody');
  table.append(tbody);
  dom.append(bar, table);

  let popup: HTMLElement | null = null;

  // ---- where the operation applies ----

  const currentCell = (): { row: number; col: number } => {
    const at = getPos();
    const sel = view.state.selection;
    if (at === undefined || (sel instanceof NodeSelection && sel.from === at))
      return { row: 0, col: 0 };
    const $a = sel.$anchor;
    for (let d = $a.depth; d > 0; d--) {
      if ($a.node(d).type.name === 'tableRow' && $a.before(d - 1) === at) {
        return { row: $a.index(d - 1), col: $a.index(d) };
      }
    }
    return { row: 0, col: 0 };
  };

  const replaceTable = (matrix: Matrix, row: number, col: number) => {
    const at = getPos();
    if (at === undefined) return;
    const next = buildTable(node.type.schema, node, matrix);
    const tr = view.state.tr.replaceWith(at, at + node.nodeSize, next);
    tr.setSelection(TextSelection.create(tr.doc, cellTextPos(next, at, row, col)));
    view.dispatch(tr.scrollIntoView());
    view.focus();
  };

  const runOp = (op: TableOp) => {
    const { row, col } = currentCell();
    const result = applyTableOp(readMatrix(node), op, row, col);
    if (result) replaceTable(result.matrix, result.row, result.col);
  };

  const currentAlign = (): Align => {
    const { row, col } = currentCell();
    const m = readMatrix(node);
    return m[row]?.[col]?.align ?? m[0]?.[col]?.align ?? null;
  };

  const deleteTable = () => {
    const at = getPos();
    if (at === undefined) return;
    const tr = view.state.tr.replaceWith(
      at,
      at + node.nodeSize,
      node.type.schema.nodes.paragraph.create(),
    );
    tr.setSelection(TextSelection.create(tr.doc, at + 1));
    view.dispatch(tr.scrollIntoView());
    view.focus();
  };

  // ---- popups ----

  const closePopup = () => {
    if (!popup) return;
    popup.remove();
    popup = null;
    sizeBtn.setAttribute('aria-expanded', 'false');
    menuBtn.setAttribute('aria-expanded', 'false');
  };
  const onOutside = (event: MouseEvent) => {
    if (!bar.contains(event.target as Node)) closePopup();
  };
  document.addEventListener('mousedown', onOutside, true);

  const openSizeGrid = () => {
    closePopup();
    const m = readMatrix(node);
    const box = el('div', 'md-table-popup md-table-size-popup');
    const label = el('div', 'md-table-size-label');
    const grid = el('div', 'md-table-size-grid');
    const cells: HTMLButtonElement[] = [];
    const show = (rows: number, cols: number) => {
      label.textContent = t('table.sizeLabel', { rows, cols });
      cells.forEach((cell, i) => {
        const r = Math.floor(i / GRID_COLS) + 1;
        const c = (i % GRID_COLS) + 1;
        cell.classList.toggle('is-on', r <= rows && c <= cols);
      });
    };
    for (let r = 1; r <= GRID_ROWS; r++) {
      for (let c = 1; c <= GRID_COLS; c++) {
        const text = t('table.sizeLabel', { rows: r, cols: c });
        const cell = el('button', 'md-table-size-cell', {
          type: 'button',
          'aria-label': text,
          title: text,
        });
        cell.dataset.rows = String(r);
        cell.dataset.cols = String(c);
        cell.addEventListener('mouseenter', () => show(r, c));
        cell.addEventListener('focus', () => show(r, c));
        cell.addEventListener('click', () => {
          closePopup();
          const { row, col } = currentCell();
          replaceTable(
            resizeMatrix(readMatrix(node), r, c),
            Math.min(row, r - 1),
            Math.min(col, c - 1),
          );
        });
        cells.push(cell);
        grid.append(cell);
      }
    }
    grid.addEventListener('mouseleave', () => show(m.length, tableWidth(m)));
    show(m.length, tableWidth(m));
    box.append(label, grid);
    popup = box;
    sizeBtn.setAttribute('aria-expanded', 'true');
    bar.append(box);
  };

  const openMenu = () => {
    closePopup();
    const box = el('div', 'md-table-popup md-table-menu', { role: 'menu' });
    const { row, col } = currentCell();
    const m = readMatrix(node);
    const groups: (TableOp | 'delete')[][] = [...TABLE_OPS, ['delete']];
    groups.forEach((group, g) => {
      if (g > 0) box.append(el('div', 'md-table-menu-sep', { role: 'separator' }));
      for (const op of group) {
        const item = el('button', 'md-table-menu-item', { type: 'button', role: 'menuitem' });
        item.dataset.op = op;
        item.textContent = t(`table.${op}`);
        item.disabled = op !== 'delete' && applyTableOp(m, op, row, col) === null;
        item.addEventListener('click', () => {
          closePopup();
          if (op === 'delete') deleteTable();
          else runOp(op);
        });
        box.append(item);
      }
    });
    popup = box;
    menuBtn.setAttribute('aria-expanded', 'true');
    bar.append(box);
  };

  // Buttons must not take the caret out of the cell it names.
  bar.addEventListener('mousedown', (event) => {
    if (!(event.target as Element).closest('.md-table-size-cell')) event.preventDefault();
  });
  bar.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closePopup();
  });
  sizeBtn.addEventListener('click', () =>
    popup?.classList.contains('md-table-size-popup') ? closePopup() : openSizeGrid(),
  );
  menuBtn.addEventListener('click', () =>
    popup?.classList.contains('md-table-menu') ? closePopup() : openMenu(),
  );
  deleteBtn.addEventListener('click', deleteTable);
  for (const [align, b] of aligns) {
    b.addEventListener('click', () => {
      const { row, col } = currentCell();
      replaceTable(alignColumn(readMatrix(node), col, align, currentAlign()), row, col);
    });
  }

  const showAlign = () => {
    const align = currentAlign();
    for (const [a, b] of aligns) {
      const pressed = String(a === align);
      if (b.getAttribute('aria-pressed') !== pressed) b.setAttribute('aria-pressed', pressed);
    }
  };

  return {
    dom,
    contentDOM: tbody,
    update(next) {
      if (next.type !== node.type) return false;
      node = next;
      return true;
    },
    selectionAt(anchor) {
      const at = getPos();
      const inside = at !== undefined && anchor > at && anchor < at + node.nodeSize;
      // Asked after every change of every table drawn: what stays the same is not written again
      // (each write has the browser style and paint the table anew).
      if (inside !== active) {
        active = inside;
        dom.dataset.active = inside ? 'on' : 'off';
      }
      if (inside) showAlign();
      else closePopup();
    },
    stopEvent: (event) => bar.contains(event.target as Node),
    ignoreMutation: (mutation) => mutation.type !== 'selection' && !tbody.contains(mutation.target),
    destroy() {
      closePopup();
      document.removeEventListener('mousedown', onOutside, true);
    },
  };
}

export function cellView(node: PMNode) {
  const header = node.type.name === 'tableHeader';
  const dom = el(header ? 'th' : 'td', header ? 'md-tableHeader' : 'md-tableCell');
  const draw = (n: PMNode) => {
    if (n.attrs.align) dom.style.textAlign = n.attrs.align;
    else dom.style.removeProperty('text-align');
  };
  draw(node);
  return {
    dom,
    contentDOM: dom,
    update(next: PMNode) {
      if (next.type !== node.type) return false;
      draw(next);
      return true;
    },
  };
}
