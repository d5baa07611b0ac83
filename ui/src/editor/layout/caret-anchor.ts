/** Where the caret is, in terms of the rendered top-level blocks. */
export interface CaretAnchor {
  blockIndex: number;
  lineInBlock: number;
  colInBlock: number;
  lineText: string;
}

// Elements that begin a new line once text has been seen. Cells are parts of
// their row's line, so nothing inside a cell starts a line except a <br>.
const LINE_STARTING = new Set([
  'P',
  'LI',
  'PRE',
  'TR',
  'BLOCKQUOTE',
  'H1',
  'H2',
  'H3',
  'H4',
  'H5',
  'H6',
]);
const CELLS = new Set(['TD', 'TH']);

/** The child of `root` that contains `node`, or null. */
export function topLevelElementOf(root: HTMLElement, node: Node | null): HTMLElement | null {
  let current: Node | null = node;
  while (current && current.parentNode !== root) current = current.parentNode;
  return current instanceof HTMLElement ? current : null;
}

/** Top-level block elements of the editor: children that render document nodes. */
export function blockElements(root: HTMLElement): HTMLElement[] {
  return Array.from(root.children).filter(isBlockElement) as HTMLElement[];
}

export function isBlockElement(el: Element): boolean {
  // ProseMirror marks the elements it renders for nodes; widgets and the gap cursor lack it.
  const desc = (el as unknown as { pmViewDesc?: { node?: unknown } }).pmViewDesc;
  return Boolean(desc && desc.node);
}

/**
 * One range per document, reused: a range made per read would stay live until
 * collected, and once its block left the page every change to the editor's
 * children would make the engine recount its position.
 */
const scratchRanges = new WeakMap<Document, Range>();
function scratchRange(doc: Document): Range {
  let range = scratchRanges.get(doc);
  if (!range) {
    range = doc.createRange();
    scratchRanges.set(doc, range);
  }
  return range;
}

/**
 * Reads the caret anchor from the DOM selection: the block holding its
 * focus, the line breaks before it in that block and the text of its line.
 */
export function caretAnchorFromDom(
  root: HTMLElement,
  indexOfBlock: (block: HTMLElement) => number = (block) => blockElements(root).indexOf(block),
): CaretAnchor | null {
  const doc = root.ownerDocument;
  const selection = doc.getSelection();
  if (!selection || !selection.focusNode || !root.contains(selection.focusNode)) return null;
  const block = topLevelElementOf(root, selection.focusNode);
  if (!block || !isBlockElement(block)) return null;
  const blockIndex = indexOfBlock(block);
  if (blockIndex < 0) return null;

  const range = scratchRange(doc);
  range.setStart(block, 0);
  try {
    range.setEnd(selection.focusNode, selection.focusOffset);
  } catch {
    return null;
  }
  const before = range.cloneContents();
  let line = 0;
  let lineText = '';
  // A line break is counted when an element starts after text of the
  // current line, so an item and the paragraph inside it give one break.
  let textSinceBreak = false;
  const newLine = () => {
    line++;
    lineText = '';
    textSinceBreak = false;
  };
  const walk = (node: Node, inCell: boolean) => {
    if (node.nodeType === Node.TEXT_NODE) {
      const parts = (node.nodeValue ?? '').split('\n');
      parts.forEach((part, i) => {
        if (i > 0) newLine();
        lineText += part;
        if (part.length > 0) textSinceBreak = true;
      });
      return;
    }
    if (node.nodeType !== Node.ELEMENT_NODE && node.nodeType !== Node.DOCUMENT_FRAGMENT_NODE)
      return;
    let cell = inCell;
    if (node instanceof Element) {
      // Controls a node view shows around its text (a code block's fence bar)
      // are not part of the text: their words would count as a line.
      if (node.getAttribute('contenteditable') === 'false') return;
      if (node.tagName === 'BR') {
        newLine();
        return;
      }
      if (!inCell && LINE_STARTING.has(node.tagName) && textSinceBreak) newLine();
      cell = inCell || CELLS.has(node.tagName);
    }
    node.childNodes.forEach((child) => walk(child, cell));
  };
  walk(before, false);
  return { blockIndex, lineInBlock: line, colInBlock: [...lineText].length, lineText };
}
