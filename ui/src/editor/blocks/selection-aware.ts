import type { EditorNodeView } from '../views/node-view-registry';

/** A view told after every editor update where the selection anchor lies. */
export interface SelectionAwareView extends EditorNodeView {
  selectionAt(anchor: number): void;
}
