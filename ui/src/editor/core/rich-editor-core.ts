import type { Node as PMNode } from 'prosemirror-model';
import { EditorState, type Transaction } from 'prosemirror-state';
import { EditorView, type DirectEditorProps } from 'prosemirror-view';
import { markdownToDocument } from '../../markdown/index';
import { SECTIONS_PARSED } from '../sections/sections-feature';
import { translate as interfaceTranslate } from '../../settings/translate';
import { CompositionTracker } from '../input/composition';
import { NodeViewRegistry, type NodeViewTable } from '../views/node-view-registry';
import type {
  CommandBuilder,
  CommandParams,
  EditorContext,
  EditorFeature,
  FeatureFactory,
} from './feature';
import { EDITOR_FEATURES } from './features';
import { assembleHandle, type RichEditorHandle } from './handle';
import { orderPlugins } from './plugin-order';
import type { EditorMode, RichEditorProps } from './props';
import { schema } from './schema-types';

/**
 * The rich editor: a ProseMirror view over a `markdownSchema` document,
 * assembled from features. The core owns the view, the props and the
 * transaction pipeline; everything else is contributed by a feature.
 */
export class RichEditorCore {
  readonly host: HTMLElement;
  /** The operations the shell calls. */
  readonly handle: RichEditorHandle;
  private view: EditorView | null = null;
  private props: RichEditorProps;
  private destroyed = false;
  private readonly features: EditorFeature[];
  private readonly context: EditorContext;
  private readonly commands = new Map<string, CommandBuilder>();

  constructor(
    host: HTMLElement,
    props: RichEditorProps,
    features: readonly FeatureFactory[] = EDITOR_FEATURES,
  ) {
    this.host = host;
    this.props = props;
    host.classList.add('editor-host');
    host.classList.toggle('is-browse', this.mode() === 'browse');

    const started = performance.now();
    let doc: PMNode;
    let failed = false;
    try {
      doc = markdownToDocument(props.initialText);
    } catch {
      doc = schema.topNodeType.createAndFill()!;
      failed = true;
    }
    const parsed = performance.now();

    this.context = {
      host,
      initialDoc: doc,
      props: () => this.props,
      mode: () => this.mode(),
      view: () => (this.destroyed ? null : this.view),
      alive: () => !this.destroyed,
      dispatch: (tr) => this.dispatch(tr),
      translate: (key, values) => (this.props.messages ?? interfaceTranslate)(key, values),
      composition: new CompositionTracker(),
      nodeViews: new NodeViewRegistry(() => this.props),
      runCommand: (id, params) => this.runCommand(id, params),
    };
    this.features = features.map((create) => create(this.context));
    for (const feature of this.features) {
      for (const [id, build] of Object.entries(feature.commands?.() ?? {})) {
        if (this.commands.has(id)) throw new Error(`command ${id} is registered twice`);
        this.commands.set(id, build);
      }
    }
    this.handle = assembleHandle(
      this.features.map((f) => ({ name: f.name, operations: f.handle?.() ?? {} })),
    );

    const plugins = orderPlugins(this.features.flatMap((f) => f.plugins?.() ?? [])).map(
      (p) => p.plugin,
    );
    this.view = new EditorView(host, {
      ...this.viewProps(),
      state: EditorState.create({ doc, plugins }),
      dispatchTransaction: (tr) => this.dispatch(tr),
      nodeViews: this.nodeViewTable(),
      attributes: { class: 'md-editor' },
      editable: () => this.mode() === 'edit',
    });
    // Opening large documents is watched in the profiler and the benchmark.
    performance.measure('editor:document', { start: started, end: parsed });
    performance.measure('editor:view', { start: parsed, end: performance.now() });
    for (const feature of this.features) feature.mount?.(this.view);
    if (failed) this.props.onParseFailure?.();
    if (props.autoFocus ?? true) this.view.focus();
  }

  private mode(): EditorMode {
    return this.props.mode ?? 'edit';
  }

  private viewProps(): Partial<DirectEditorProps> {
    const out: Partial<DirectEditorProps> = {};
    for (const feature of this.features) {
      for (const [name, value] of Object.entries(feature.viewProps?.() ?? {})) {
        if (name in out) throw new Error(`view prop ${name} is set by two features`);
        (out as Record<string, unknown>)[name] = value;
      }
    }
    return out;
  }

  /** The features' node views, then each feature's rewrite of the table (windowing). */
  private nodeViewTable(): NodeViewTable {
    const factories = Object.assign({}, ...this.features.map((f) => f.nodeViews?.() ?? {}));
    let table = this.context.nodeViews.table(factories);
    const pinned = new Set(this.features.flatMap((f) => f.unwindowedTypes ?? []));
    const blockTypes = topLevelNodeTypes().filter((name) => !pinned.has(name));
    for (const feature of this.features) {
      if (feature.wrapNodeViews) table = feature.wrapNodeViews(table, blockTypes);
    }
    return table;
  }

  /** Runs a registered command on the current selection, focusing the editor when it applied. */
  private runCommand(id: string, params?: CommandParams): boolean {
    const view = this.context.view();
    if (!view || !view.editable) return false;
    const command = this.commands.get(id)?.(params);
    if (!command) return false;
    const applied = command(view.state, view.dispatch.bind(view), view);
    if (applied) view.focus();
    return applied;
  }

  // ---- transaction pipeline ----

  private dispatch(tr: Transaction): void {
    const view = this.view;
    if (this.destroyed || !view) return;
    if (this.features.some((f) => f.holdTransaction?.(tr))) return;
    let state = this.apply(view.state, tr);
    if (tr.docChanged) {
      for (const feature of this.features) {
        const extra = feature.appendTransaction?.(tr, state);
        if (extra) state = this.apply(state, extra);
      }
    }
    view.updateState(state);
    // Parsed placeholders change the document's form, not its text.
    if (tr.docChanged && !tr.getMeta(SECTIONS_PARSED)) this.props.onChange?.();
  }

  private apply(state: EditorState, tr: Transaction): EditorState {
    if (!tr.docChanged) return state.apply(tr);
    for (const feature of this.features) feature.beforeApply?.(tr);
    const next = state.apply(tr);
    for (const feature of this.features) feature.afterApply?.(tr);
    return next;
  }

  // ---- props and lifecycle ----

  /** Takes new props; the mode applies at once, callbacks are read on use. */
  setProps(props: RichEditorProps): void {
    const before = this.props;
    this.props = props;
    if ((before.mode ?? 'edit') !== (props.mode ?? 'edit')) this.applyMode();
    for (const feature of this.features) feature.propsChanged?.(props, before);
  }

  private applyMode(): void {
    this.host.classList.toggle('is-browse', this.mode() === 'browse');
    this.view?.setProps({ editable: () => this.mode() === 'edit' });
  }

  /** The view and composition state, for tests and benchmarks only. */
  get __test(): { view: EditorView | null; isComposing: boolean } {
    return { view: this.context.view(), isComposing: this.context.composition.composing };
  }

  destroy(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    for (const feature of this.features) feature.destroy?.();
    this.view?.destroy();
    this.view = null;
    this.host.classList.remove('editor-host', 'is-browse');
  }
}

/** Node types the document's content expression admits as top-level blocks. */
function topLevelNodeTypes(): string[] {
  const match = schema.topNodeType.contentMatch;
  return Object.values(schema.nodes)
    .filter((type) => match.matchType(type) !== null)
    .map((type) => type.name);
}
