import type { Node as PMNode } from 'prosemirror-model';
import type { CaretAnchor } from '../layout/caret-anchor';
import type { BlockRange } from '../layout/mirror-blocks';

export type SourceMap = ReadonlyMap<string, string> | Record<string, string>;

/** What the shell calls on a rich editor. Every operation answers safely once it is gone. */
export interface RichEditorHandle {
  getMarkdownText(styleSource: string): string;
  setText(body: string): boolean;
  focus(): void;
  getDocument(): PMNode | null;
  getCaretAnchor(): CaretAnchor | null;
  revealBlock(index: number): boolean;
  /** Reveals a block by its index among the blocks of the whole document (far parts of a long
   *  document stand in runs, which count for the blocks they stand for; the run is unfolded). */
  revealWholeDocumentBlock(index: number): boolean;
  revealBlockLine(
    index: number,
    lineInBlock: number,
    columnInBlock: number,
    lineText: string,
    options?: { focus?: boolean },
  ): boolean;
  appendParagraphAtEnd(): boolean;
  insertImageFiles(files: File[], point: { x: number; y: number }): boolean;
  visibleBlocks(): { first: number; last: number } | null;
  selectionBlocks(): { from: number; to: number } | null;
  setMirrorBlocks(range: BlockRange | null): void;
  blockElement(index: number): HTMLElement | null;
  format(id: string, params?: { rows?: number; columns?: number }): boolean;
  toggleLink(): boolean;
  undo(): boolean;
  redo(): boolean;
  paste(text: string): boolean;
  selectAll(): void;
  refreshPreviews(): void;
  setCodeCommentKey(accel: string): void;
  flushPendingInput(): void;
  applyImageSources(map: SourceMap): number;
  applyModelSources(map: SourceMap): number;
  captureModelSnapshots(): Record<string, string>;
  revealAnchor(href: string): boolean;
  selectedText(): string;
}

/** Every handle operation; the type below fails to compile when one is left out. */
export const HANDLE_OPERATIONS = [
  'getMarkdownText',
  'setText',
  'focus',
  'getDocument',
  'getCaretAnchor',
  'revealBlock',
  'revealWholeDocumentBlock',
  'revealBlockLine',
  'appendParagraphAtEnd',
  'insertImageFiles',
  'visibleBlocks',
  'selectionBlocks',
  'setMirrorBlocks',
  'blockElement',
  'format',
  'toggleLink',
  'undo',
  'redo',
  'paste',
  'selectAll',
  'refreshPreviews',
  'setCodeCommentKey',
  'flushPendingInput',
  'applyImageSources',
  'applyModelSources',
  'captureModelSnapshots',
  'revealAnchor',
  'selectedText',
] as const satisfies readonly (keyof RichEditorHandle)[];

type Unlisted = Exclude<keyof RichEditorHandle, (typeof HANDLE_OPERATIONS)[number]>;
const everyOperationListed: [Unlisted] extends [never] ? true : Unlisted = true;
void everyOperationListed;

/**
 * Joins the operations the features contribute into one handle. Each
 * operation has exactly one owner: a missing or doubly answered operation
 * is a wiring fault, reported when the editor is created.
 */
export function assembleHandle(
  parts: readonly { name: string; operations: Partial<RichEditorHandle> }[],
): RichEditorHandle {
  const handle: Record<string, unknown> = {};
  const owner: Record<string, string> = {};
  for (const { name, operations } of parts) {
    for (const [op, fn] of Object.entries(operations)) {
      if (op in owner)
        throw new Error(`handle operation ${op} comes from ${owner[op]} and ${name}`);
      if (!(HANDLE_OPERATIONS as readonly string[]).includes(op))
        throw new Error(`feature ${name} offers ${op}, which is not a handle operation`);
      owner[op] = name;
      handle[op] = fn;
    }
  }
  const missing = HANDLE_OPERATIONS.filter((op) => !(op in owner));
  if (missing.length > 0) throw new Error(`no feature answers ${missing.join(', ')}`);
  return Object.freeze(handle) as unknown as RichEditorHandle;
}
