import type { Node as PMNode } from 'prosemirror-model';
import type { EditorView, NodeView } from 'prosemirror-view';
import type { RichEditorProps } from './rich-editor-props';

/** Extra duties a node view may take on; the editor forwards them to every live view. */
export interface EditorNodeView extends NodeView {
  refresh?(): void;
  setCodeCommentKey?(accel: string): void;
  flushPendingInput?(): void;
}

/** What a node view gets besides the node: the editor's current props. */
export interface NodeViewContext {
  props(): RichEditorProps;
}

export type NodeViewFactory = (
  node: PMNode,
  view: EditorView,
  getPos: () => number | undefined,
  context: NodeViewContext,
) => EditorNodeView;

/** Node views by node type name; types without an entry use the schema's plain rendering. */
export type NodeViewFactories = Partial<Record<string, NodeViewFactory>>;

/** Builds ProseMirror's node view table and keeps track of the views alive. */
export class NodeViewRegistry {
  readonly live = new Set<EditorNodeView>();

  constructor(
    private readonly factories: NodeViewFactories,
    private readonly context: NodeViewContext,
  ) {}

  table(): Record<
    string,
    (node: PMNode, view: EditorView, getPos: () => number | undefined) => NodeView
  > {
    const out: Record<
      string,
      (node: PMNode, view: EditorView, getPos: () => number | undefined) => NodeView
    > = {};
    for (const [type, factory] of Object.entries(this.factories)) {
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
