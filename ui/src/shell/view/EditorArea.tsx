import { useCallback, useEffect, useRef, useState } from 'react';
import { RichEditor, type RichEditorHandle } from '../../editor';
import { splitDocumentText } from '../document';
import { fileName, isPlainTextPath } from '../paths';
import { SourceEditor, type SourceEditorHandle } from '../source-editor';
import type { RichPort } from '../shell-controller';
import { translate } from '../../settings/translate';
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
  const state = useShellState();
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

export function EditorArea() {
  const controller = useController();
  const state = useShellState();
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

  const richRef = useCallback(
    (handle: RichEditorHandle | null) => controller.attachRich(handle as RichPort | null),
    [controller],
  );
  const sourceRef = useCallback(
    (handle: SourceEditorHandle | null) => controller.attachSource(handle),
    [controller],
  );

  const layout =
    state.mode === 'mixed' ? 'is-split' : state.mode === 'source' ? 'is-source' : 'is-rich';
  return (
    <div className="md-document-area" ref={area}>
      <div className={`md-editors ${layout}`}>
        {sourceShown && (
          <div
            className="md-source-pane"
            onFocus={controller.sourceFocused}
            onBlur={(event) => {
              if (!event.currentTarget.contains(event.relatedTarget as Node))
                controller.sourceBlurred();
            }}
          >
            <SourceEditor
              key={state.generation}
              ref={sourceRef}
              text={state.sourceText!}
              onChange={controller.sourceChanged}
              onCaret={controller.sourceCaretChanged}
            />
          </div>
        )}
        {showRich && (
          <div
            className="md-rich-pane"
            ref={richScroller}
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
                onCaretChange={controller.richCaretChanged}
                onOpenLink={(href) => void controller.openLink(href)}
                messages={translate}
                onParseFailure={controller.richParseFailed}
                {...controller.richOptions}
              />
            </div>
          </div>
        )}
      </div>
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
