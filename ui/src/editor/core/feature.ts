import type { Node as PMNode } from 'prosemirror-model';
import type { Command, EditorState, Plugin, Transaction } from 'prosemirror-state';
import type { DirectEditorProps, EditorView } from 'prosemirror-view';
import type { Translate } from '../../settings/translate';
import type { CompositionTracker } from '../input/composition';
import type {
  NodeViewFactories,
  NodeViewRegistry,
  NodeViewTable,
} from '../views/node-view-registry';
import type { RichEditorHandle } from './handle';
import type { PluginSlot } from './plugin-order';
import type { EditorMode, RichEditorProps } from './props';

/** What every feature of one editor shares: its props, its view and its pipeline. */
export interface EditorContext {
  readonly host: HTMLElement;
  /** The document the editor was created with (before the view exists). */
  readonly initialDoc: PMNode;
  props(): RichEditorProps;
  mode(): EditorMode;
  /** The view; null before it is created and after the editor is destroyed. */
  view(): EditorView | null;
  /** False once the editor is destroyed: late asynchronous results are dropped. */
  alive(): boolean;
  /** Sends a transaction through the editor's pipeline. */
  dispatch(tr: Transaction): void;
  translate: Translate;
  /** Open input-method compositions and what waits for them to end. */
  readonly composition: CompositionTracker;
  /** The live node views, for operations forwarded to all of them. */
  readonly nodeViews: NodeViewRegistry;
  /** Runs the command a feature registered under `id` (a format id); true if it applied. */
  runCommand(id: string, params?: CommandParams): boolean;
}

/** Parameters a command may take (the size of a new table). */
export interface CommandParams {
  rows?: number;
  columns?: number;
}

/** Builds the command for one run; null when the parameters make no command. */
export type CommandBuilder = (params?: CommandParams) => Command | null;

/** A plugin and the place it takes in the editor's plugin order. */
export interface SlottedPlugin {
  slot: PluginSlot;
  plugin: Plugin;
}

/**
 * One feature of the rich editor: what it adds to the view and to the
 * transaction pipeline, and the handle operations it answers. The core
 * creates every feature once per editor and only assembles their parts.
 */
export interface EditorFeature {
  readonly name: string;
  plugins?(): SlottedPlugin[];
  nodeViews?(): NodeViewFactories;
  /** Commands by id, run by the handle's `format` and by the shortcut table alike. */
  commands?(): Record<string, CommandBuilder>;
  /**
   * Node types whose top-level blocks must stay rendered even when the
   * document is windowed (a view that holds state the DOM cannot rebuild).
   */
  readonly unwindowedTypes?: readonly string[];
  /** Rewrites the assembled node view table; `blockTypes` are the top-level node types. */
  wrapNodeViews?(table: NodeViewTable, blockTypes: readonly string[]): NodeViewTable;
  /** View props beyond plugins (input handling, clipboard parsing). */
  viewProps?(): Partial<DirectEditorProps>;
  /** True when the feature holds `tr` back instead of letting it apply now. */
  holdTransaction?(tr: Transaction): boolean;
  /** Called before a document-changing transaction is applied (it may add metadata). */
  beforeApply?(tr: Transaction): void;
  /** Called after a document-changing transaction was applied. */
  afterApply?(tr: Transaction): void;
  /** A transaction to apply right after `tr` (which produced `state`), or null. */
  appendTransaction?(tr: Transaction, state: EditorState): Transaction | null;
  /** Starts listening once the view exists. */
  mount?(view: EditorView): void;
  /** The handle operations this feature answers. */
  handle?(): Partial<RichEditorHandle>;
  /** Reacts to new props; `before` are the previous ones. */
  propsChanged?(props: RichEditorProps, before: RichEditorProps): void;
  destroy?(): void;
}

/** Creates a feature for one editor. */
export type FeatureFactory = (ctx: EditorContext) => EditorFeature;
