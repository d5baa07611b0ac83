import { useCallback, useEffect, useRef, useState } from 'react';
import { RichEditor, type RichEditorHandle } from '../../editor';
import { frontMatterLines, splitDocumentText } from '../document';
import { createSplitSync, type SplitSync } from '../../source';
import type { CaretAnchor } from '../../markdown';
import { fileName, isPlainTextPath } from '../paths';
import { SourceEditor, type SourceEditorHandle } from '../source-editor';
import type { RichPort } from '../shell-controller';
import { translate } from '../../settings/translate';
import { hostAdapter } from '../../host-adapter';
import { ContextMenu, type MenuEntry } from './ContextMenu';
import { t, useController, useShellState } from './use-shell';

/** Clamps the reference pane's share so it keeps 240 px and the editors 320 px. */
export function referenceRatio(fraction: number, width: number): number {
  if (!Number.isFinite(fraction)) return 0.5;
  if (!Number.isFinite(width) || width <= 0) return Math.min(0.8, Math.max(0.2, fraction));
  const low = Math.max(0.2, 240 / width);
  const high = Math.min(0.8, 1 - 320 / width);
  if (low > high) return 0.5;
  return Math.min(high, Math.max(low, fraction));
}

function ReferencePane(props: { ratio: number; onResize(ratio: number): void }) {
  const controller = useController();
  const state = useShellState('tabs', 'reference', 'activeId');
  const tab = state.tabs.find((entry) => entry.id === state.reference);
  if (!tab) return null;
  const body = splitDocumentText(tab.raw, false).body;
  const choices = state.tabs.filter(
    (entry) => entry.id !== state.activeId && !isPlainTextPath(entry.path),
  );
  return (
    <aside className="md-reference" style={{ flexBasis: `${(props.ratio * 100).toFixed(3)}%` }}>
      <div className="md-reference-head">
        <span className="md-reference-title">{t('split.pane')}</span>
        <select
          className="md-reference-choose"
          aria-label={t('split.choose')}
          value={tab.id}
          onChange={(event) => controller.showReference(event.target.value)}
        >
          {choices.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {entry.path ? fileName(entry.path) : t('app.untitled')}
            </option>
          ))}
        </select>
        <span className="md-badge">{t('split.readOnly')}</span>
        <button
          type="button"
          className="md-reference-close"
          aria-label={t('split.close')}
          title={t('split.close')}
          onClick={() => controller.showReference(null)}
        >
          ✕
        </button>
      </div>
      <div className="md-reference-body">
        {tab.parseFailed ? (
          <pre className="md-reference-raw">{body}</pre>
        ) : (
          <RichEditor
            key={`${tab.id}:${tab.raw.length}`}
            initialText={body}
            mode="browse"
            onOpenLink={(href) => void controller.openLink(href)}
            {...controller.richOptions}
          />
        )}
      </div>
    </aside>
  );
}

type PaneName = 'rich' | 'source';

/** The editing entries of a pane's context menu; browse mode leaves only copying and finding. */
function editMenu(
  browse: boolean,
  editor: { undo(): boolean; redo(): boolean; selectAll(): void; focus(): void },
  paste: (text: string) => void,
  controller: ReturnType<typeof useController>,
  host: { readClipboardText(): Promise<string | null> },
): MenuEntry[] {
  const run = (action: () => void) => () => {
    editor.focus();
    action();
  };
  const entries: MenuEntry[] = [];
  if (!browse) {
    entries.push({ key: 'menu.undo', separator: true, action: run(() => editor.undo()) });
    entries.push({ key: 'menu.redo', action: run(() => editor.redo()) });
    entries.push({
      key: 'menu.cut',
      separator: true,
      action: run(() => void window.document.execCommand('cut')),
    });
  }
  entries.push({
    key: 'menu.copy',
    separator: true,
    action: run(() => void window.document.execCommand('copy')),
  });
  if (!browse)
    entries.push({
      key: 'menu.paste',
      action: run(() => {
        void host.readClipboardText().then((text) => {
          if (text) paste(text);
        });
      }),
    });
  entries.push({ key: 'menu.selectAll', action: run(() => editor.selectAll()) });
  entries.push({ key: 'menu.find', separator: true, action: () => controller.run('find') });
  entries.push({ key: 'menu.findReplace', action: () => controller.run('findReplace') });
  return entries;
}

export function EditorArea() {
  const controller = useController();
  const state = useShellState(
    'activeId',
    'document',
    'generation',
    'mode',
    'reference',
    'richInitial',
    'sourceText',
    'tabs',
  );
  const host = hostAdapter();
  const richScroller = useRef<HTMLDivElement>(null);
  const area = useRef<HTMLDivElement>(null);
  const [ratio, setRatio] = useState(0.5);
  const document = state.document!;
  const showRich = !document.plainText;
  const sourceShown = state.sourceText !== null;

  useEffect(() => {
    const element = richScroller.current;
    controller.attachRichScroll(
      element
        ? {
            get: () => element.scrollTop,
            set: (value: number) => {
              element.scrollTop = value;
            },
          }
        : null,
    );
    return () => controller.attachRichScroll(null);
  }, [controller, state.generation, showRich]);

  useEffect(() => {
    if (state.reference !== null) setRatio(0.5);
  }, [state.reference === null]);

  const rich = useRef<RichEditorHandle | null>(null);
  const source = useRef<SourceEditorHandle | null>(null);
  const richRef = useCallback(
    (handle: RichEditorHandle | null) => {
      rich.current = handle;
      controller.attachRich(handle as RichPort | null);
    },
    [controller],
  );
  const sourceRef = useCallback(
    (handle: SourceEditorHandle | null) => {
      source.current = handle;
      controller.attachSource(handle);
    },
    [controller],
  );

  // In split mode the panes scroll together and mirror each other's selection.
  const split = useRef<SplitSync | null>(null);
  const splitShown = state.mode === 'mixed' && showRich;
  useEffect(() => {
    if (!splitShown) return;
    const sync = createSplitSync({
      rich: () => rich.current,
      source: () => source.current,
      richScroller: () => richScroller.current,
      styleSource: () => controller.getState().document?.styleSource ?? '',
      frontmatterLines: () => {
        const current = controller.getState().document;
        return current ? frontMatterLines(current) : 0;
      },
    });
    split.current = sync;
    return () => {
      sync.dispose();
      if (split.current === sync) split.current = null;
    };
  }, [controller, splitShown, state.generation]);

  const onRichCaret = useCallback(
    (anchor: CaretAnchor | null) => {
      controller.richCaretChanged(anchor);
      if (controller.getState().focusedPane === 'wysiwyg') split.current?.mirrorRichSelection();
    },
    [controller],
  );
  const onSourceCaret = useCallback(
    (caret: { line: number; column: number }) => {
      controller.sourceCaretChanged(caret);
      if (controller.getState().focusedPane === 'source') split.current?.mirrorSourceSelection();
    },
    [controller],
  );

  const [paneMenu, setPaneMenu] = useState<{ x: number; y: number; pane: PaneName } | null>(null);
  const openPaneMenu = (pane: PaneName) => (event: React.MouseEvent) => {
    event.preventDefault();
    if (pane === 'source') controller.sourceFocused();
    else controller.richFocused();
    setPaneMenu({ x: event.clientX, y: event.clientY, pane });
  };
  // A right-button press opens the menu without moving the selection.
  const keepSelection = (event: React.MouseEvent) => {
    if (event.button === 2) event.preventDefault();
  };
  const paneMenuEntries = (): MenuEntry[] => {
    if (!paneMenu) return [];
    const browse = state.mode === 'browse';
    if (paneMenu.pane === 'source') {
      const editor = source.current;
      if (!editor) return [];
      return editMenu(false, editor, (text) => editor.insertText(text), controller, host);
    }
    const editor = rich.current;
    if (!editor) return [];
    return editMenu(browse, editor, (text) => void editor.paste(text), controller, host);
  };

  const layout =
    state.mode === 'mixed' ? 'is-split' : state.mode === 'source' ? 'is-source' : 'is-rich';
  return (
    <div className="md-document-area" ref={area}>
      <div className={`md-editors ${layout}`}>
        {sourceShown && (
          <div
            className="md-source-pane"
            onContextMenu={openPaneMenu('source')}
            onMouseDownCapture={keepSelection}
            onFocus={controller.sourceFocused}
            onBlur={(event) => {
              if (!event.currentTarget.contains(event.relatedTarget as Node))
                controller.sourceBlurred();
            }}
          >
            <SourceEditor
              key={state.generation}
              ref={sourceRef}
              className="md-source-editor"
              text={state.sourceText!}
              plainText={document.plainText}
              t={translate}
              onChange={controller.sourceChanged}
              onCaret={onSourceCaret}
            />
          </div>
        )}
        {showRich && (
          <div
            className="md-rich-pane"
            ref={richScroller}
            onContextMenu={openPaneMenu('rich')}
            onMouseDownCapture={keepSelection}
            hidden={state.mode === 'source'}
            onFocus={controller.richFocused}
            onBlur={(event) => {
              if (!event.currentTarget.contains(event.relatedTarget as Node))
                controller.richBlurred();
            }}
          >
            <div className="md-page">
              <RichEditor
                key={state.generation}
                ref={richRef}
                initialText={state.richInitial}
                mode={state.mode === 'browse' ? 'browse' : 'edit'}
                autoFocus={state.mode === 'edit'}
                onChange={controller.richChanged}
                onCaretChange={onRichCaret}
                onOpenLink={(href) => void controller.openLink(href)}
                messages={translate}
                onParseFailure={controller.richParseFailed}
                {...controller.richOptions}
              />
            </div>
          </div>
        )}
      </div>
      {paneMenu && (
        <ContextMenu
          x={paneMenu.x}
          y={paneMenu.y}
          entries={paneMenuEntries()}
          onClose={() => setPaneMenu(null)}
        />
      )}
      {state.reference !== null && (
        <>
          <div
            className="md-divider"
            role="separator"
            aria-label={t('split.resize')}
            title={t('split.resize')}
            onPointerDown={(event) => {
              if (event.button !== 0) return;
              event.currentTarget.setPointerCapture(event.pointerId);
              window.document.body.classList.add('md-resizing');
            }}
            onPointerMove={(event) => {
              if (!event.currentTarget.hasPointerCapture(event.pointerId)) return;
              const box = area.current?.getBoundingClientRect();
              if (!box) return;
              setRatio(referenceRatio((box.right - event.clientX) / box.width, box.width));
            }}
            onPointerUp={() => window.document.body.classList.remove('md-resizing')}
            onLostPointerCapture={() => window.document.body.classList.remove('md-resizing')}
          />
          <ReferencePane ratio={ratio} onResize={setRatio} />
        </>
      )}
    </div>
  );
}
