import type { Node as PMNode } from 'prosemirror-model';
import type { Decoration, EditorView, NodeView } from 'prosemirror-view';
import type { RichEditorProps } from '../core/props';

/** Extra duties a node view may take on; the editor forwards them to every live view. */
export interface EditorNodeView extends NodeView {
  refresh?(): void;
  setCodeCommentKey?(accel: string): void;
  flushPendingInput?(): void;
}

/** What a node view gets besides the node: the editor's current props and settings. */
export interface NodeViewContext {
  props(): RichEditorProps;
  /** The accelerator that toggles line comments in code blocks. */
  codeCommentKey(): string;
}

export type NodeViewFactory = (
  node: PMNode,
  view: EditorView,
  getPos: () => number | undefined,
  context: NodeViewContext,
) => EditorNodeView;

/** Node views by node type name; types without an entry use the schema's plain rendering. */
export type NodeViewFactories = Partial<Record<string, NodeViewFactory>>;

/** ProseMirror's node view table. */
export type NodeViewTable = Record<
  string,
  (
    node: PMNode,
    view: EditorView,
    getPos: () => number | undefined,
    decorations: readonly Decoration[],
  ) => NodeView
>;

export const DEFAULT_CODE_COMMENT_KEY = 'Mod+;';

/**
 * Builds ProseMirror's node view table and keeps track of the views alive.
 * It holds the code comment key, so that views created later see the
 * latest one.
 */
export class NodeViewRegistry {
  private readonly live = new Set<EditorNodeView>();
  private commentKey: string;
  private readonly context: NodeViewContext;

  constructor(props: () => RichEditorProps) {
    this.commentKey = props().codeCommentKey ?? DEFAULT_CODE_COMMENT_KEY;
    this.context = { props, codeCommentKey: () => this.commentKey };
  }

  /** Sets the code comment key for the views alive and those to come. */
  setCodeCommentKey(accel: string): void {
    this.commentKey = accel;
    this.forEach((v) => v.setCodeCommentKey?.(accel));
  }

  /** The table for `factories`; every view it creates is tracked until destroyed. */
  table(factories: NodeViewFactories): NodeViewTable {
    const out: NodeViewTable = {};
    for (const [type, factory] of Object.entries(factories)) {
      if (!factory) continue;
      out[type] = (node, view, getPos) => {
        const nodeView = factory(node, view, getPos, this.context);
        this.live.add(nodeView);
        const destroy = nodeView.destroy?.bind(nodeView);
        nodeView.destroy = () => {
          this.live.delete(nodeView);
          destroy?.();
        };
        return nodeView;
      };
    }
    return out;
  }

  forEach(fn: (view: EditorNodeView) => void): void {
    for (const view of [...this.live]) fn(view);
  }
}
