import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type PointerEvent,
} from 'react';
import type { HostAdapter } from '../host-adapter/host-adapter';
import { FileTreeModel } from './file-tree-model';
import { FileTreePanel } from './FileTreePanel';
import { OutlinePanel } from './OutlinePanel';
import type { OutlineItem } from './outline-rows';
import { SearchPanel } from './SearchPanel';
import {
  clampWidth,
  MAX_WIDTH,
  MIN_WIDTH,
  pageStorage,
  readCollapsed,
  readWidth,
  writeCollapsed,
  writeWidth,
  type PrefsStorage,
} from './sidebar-prefs';
import { PANELS, type DescribeFailure, type PanelId, type Translate } from './sidebar-types';
import { isTextOpenable } from '../shell/paths';
import './sidebar.css';

export interface SidebarProps {
  host: HostAdapter;
  t: Translate;
  describe: DescribeFailure;
  /** The workspace folder; null when none is open. */
  root: string | null;
  activePath: string | null;
  hasDocument: boolean;
  outline: readonly OutlineItem[];
  /** The top-level block holding the caret, when known. */
  caretBlock: number | null;
  /** Collapsed outline headings by block index; the shell owns the set. */
  collapsedOutline: ReadonlySet<number>;
  /** The interface language, for the panels that are drawn only when their input changes. */
  locale?: string;
  onToggleOutline(blockIndex: number): void;
  onRevealBlock(blockIndex: number): void;
  onOpen(path: string): void;
  onOpenAt(path: string, line: number, column: number): void;
  /** Runs the shell's `openFolder` command. */
  onOpenFolder(): void;
  onFileMenu?(path: string, at: { x: number; y: number }, textOpenable: boolean): void;
  /** A panel was shown; `byUser` when the user chose it. */
  onPanelChange?(panel: PanelId, byUser: boolean): void;
  isTextOpenable?(path: string): boolean;
  /** Where sizes are remembered; the page's local storage by default. */
  storage?: PrefsStorage | null;
  initialPanel?: PanelId;
}

export interface SidebarHandle {
  /** `globalSearch`: expand, show the search panel and focus the query field. */
  globalSearch(): void;
  /** Shows a panel (as after `openFolder`, which shows `files`). */
  showPanel(panel: PanelId, byUser?: boolean): void;
  focusQuery(): void;
}

export const Sidebar = forwardRef<SidebarHandle, SidebarProps>(function Sidebar(props, ref) {
  const { t } = props;
  const storage = props.storage === undefined ? pageStorage() : props.storage;
  const [panel, setPanel] = useState<PanelId>(props.initialPanel ?? 'outline');
  const [query, setQuery] = useState('');
  const [focusRequest, setFocusRequest] = useState(0);
  const [width, setWidth] = useState(() => clampWidth(readWidth(storage), window.innerWidth));
  const [collapsed, setCollapsed] = useState(() => readCollapsed(storage));
  const [dragging, setDragging] = useState(false);
  const [caseSensitive, setCaseSensitive] = useState(false);
  const queryField = useRef<HTMLInputElement>(null);
  // The tree outlives panel switches: it is rebuilt only when the root changes.
  const tree = useMemo(() => new FileTreeModel(props.host), [props.host]);
  useEffect(() => tree.setRoot(props.root), [tree, props.root]);
  useEffect(() => void tree.reveal(props.activePath), [tree, props.root, props.activePath]);
  const onPanelChange = props.onPanelChange;

  const show = useCallback(
    (next: PanelId, byUser: boolean) => {
      // The one query field serves every panel; a new panel starts empty.
      if (next !== panel) setQuery('');
      setPanel(next);
      onPanelChange?.(next, byUser);
    },
    [panel, onPanelChange],
  );

  useImperativeHandle(
    ref,
    () => ({
      globalSearch() {
        setCollapsed(false);
        show('search', true);
        setFocusRequest((n) => n + 1);
      },
      showPanel: (next, byUser = false) => show(next, byUser),
      focusQuery: () => setFocusRequest((n) => n + 1),
    }),
    [show],
  );

  useEffect(() => writeWidth(storage, width), [storage, width]);
  useEffect(() => writeCollapsed(storage, collapsed), [storage, collapsed]);
  useEffect(() => {
    const fit = () => setWidth((current) => clampWidth(current, window.innerWidth));
    window.addEventListener('resize', fit);
    return () => window.removeEventListener('resize', fit);
  }, []);
  useEffect(() => {
    if (focusRequest === 0 || collapsed) return;
    queryField.current?.focus();
    queryField.current?.select();
  }, [focusRequest, collapsed]);
  useEffect(() => {
    document.body.classList.toggle('md-resizing', dragging);
    return () => document.body.classList.remove('md-resizing');
  }, [dragging]);

  const startDrag = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const startX = event.clientX;
    const startWidth = width;
    const handle = event.currentTarget;
    handle.setPointerCapture?.(event.pointerId);
    setDragging(true);
    const move = (moved: globalThis.PointerEvent) => {
      window.getSelection()?.removeAllRanges();
      const next = startWidth + moved.clientX - startX;
      setWidth(Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, Math.round(next))));
    };
    const end = () => {
      setDragging(false);
      handle.removeEventListener('pointermove', move);
      handle.removeEventListener('pointerup', end);
      handle.removeEventListener('pointercancel', end);
    };
    handle.addEventListener('pointermove', move);
    handle.addEventListener('pointerup', end);
    handle.addEventListener('pointercancel', end);
  };

  const onQueryKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    if (query !== '') setQuery('');
    else event.currentTarget.blur();
  };

  if (collapsed) {
    return (
      <aside className="md-sidebar md-sidebar-collapsed" aria-label={t('panel.collapsedAria')}>
        <button
          type="button"
          className="md-sidebar-expand"
          aria-label={t('panel.expand')}
          title={t('panel.expand')}
          onClick={() => setCollapsed(false)}
        >
          »
        </button>
        {PANELS.map((entry) => (
          <button
            key={entry.id}
            type="button"
            className="md-sidebar-rail"
            data-panel={entry.id}
            onClick={() => {
              show(entry.id, true);
              setCollapsed(false);
            }}
          >
            {t(entry.rail)}
          </button>
        ))}
      </aside>
    );
  }

  const current = PANELS.find((entry) => entry.id === panel)!;
  const openable = props.isTextOpenable ?? isTextOpenable;
  return (
    <aside className="md-sidebar" style={{ width }} aria-label={t('panel.sidebarAria')}>
      <div className="md-sidebar-tabs" role="tablist" aria-label={t('panel.tabsAria')}>
        {PANELS.map((entry) => (
          <button
            key={entry.id}
            type="button"
            role="tab"
            data-panel={entry.id}
            aria-selected={entry.id === panel}
            className={`md-sidebar-tab${entry.id === panel ? ' md-current' : ''}`}
            onClick={() => show(entry.id, true)}
          >
            {t(entry.label)}
          </button>
        ))}
        <button
          type="button"
          className="md-sidebar-collapse"
          aria-label={t('panel.collapse')}
          title={t('panel.collapse')}
          onClick={() => setCollapsed(true)}
        >
          «
        </button>
      </div>
      <div className="md-sidebar-query">
        <input
          ref={queryField}
          type="text"
          value={query}
          spellCheck={false}
          placeholder={t(current.placeholder)}
          aria-label={t(current.placeholder)}
          onChange={(event) => setQuery(event.target.value)}
          onKeyDown={onQueryKey}
        />
        {query !== '' && (
          <button
            type="button"
            className="md-sidebar-clear"
            aria-label={t('panel.searchClear')}
            onClick={() => {
              setQuery('');
              queryField.current?.focus();
            }}
          >
            ×
          </button>
        )}
      </div>
      <div className="md-sidebar-panel" role="tabpanel" data-panel={panel}>
        {panel === 'files' && (
          <FileTreePanel
            model={tree}
            t={t}
            describe={props.describe}
            root={props.root}
            activePath={props.activePath}
            query={query}
            storage={storage}
            isTextOpenable={openable}
            onOpen={props.onOpen}
            onOpenFolder={props.onOpenFolder}
            onFileMenu={props.onFileMenu}
          />
        )}
        {panel === 'outline' && (
          <OutlinePanel
            t={t}
            hasDocument={props.hasDocument}
            outline={props.outline}
            caretBlock={props.caretBlock}
            collapsed={props.collapsedOutline}
            query={query}
            onToggle={props.onToggleOutline}
            onReveal={props.onRevealBlock}
            locale={props.locale}
          />
        )}
        {panel === 'search' && (
          <SearchPanel
            host={props.host}
            t={t}
            describe={props.describe}
            root={props.root}
            activePath={props.activePath}
            query={query}
            caseSensitive={caseSensitive}
            onCaseSensitive={setCaseSensitive}
            onOpenAt={props.onOpenAt}
          />
        )}
      </div>
      <div
        className="md-sidebar-resize"
        role="separator"
        aria-orientation="vertical"
        aria-label={t('panel.resizeAria')}
        aria-valuenow={width}
        aria-valuemin={MIN_WIDTH}
        aria-valuemax={MAX_WIDTH}
        onPointerDown={startDrag}
      />
    </aside>
  );
});
