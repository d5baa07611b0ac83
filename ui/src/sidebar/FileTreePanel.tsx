import {
  useEffect,
  useMemo,
  useSyncExternalStore,
  useState,
  type MouseEvent,
  type ReactElement,
} from 'react';
import type { DirEntry } from '../host-adapter/types';
import { FileTreeModel, type FileTreeState } from './file-tree-model';
import { Highlighted } from './Highlighted';
import { readShowAll, writeShowAll, type PrefsStorage } from './sidebar-prefs';
import type { DescribeFailure, Translate } from './sidebar-types';
import { matchFileNames, rootName, visibleEntries } from './tree-paths';
import { VirtualRows } from './VirtualRows';

export interface FileTreePanelProps {
  /** The tree, kept by the sidebar for as long as the root stays. */
  model: FileTreeModel;
  t: Translate;
  describe: DescribeFailure;
  root: string | null;
  activePath: string | null;
  query: string;
  storage: PrefsStorage | null;
  isTextOpenable(path: string): boolean;
  onOpen(path: string): void;
  onOpenFolder(): void;
  onFileMenu?(path: string, at: { x: number; y: number }, textOpenable: boolean): void;
}

const INDENT_BASE = 6;
const INDENT_STEP = 12;

export function FileTreePanel(props: FileTreePanelProps) {
  const { t, root, activePath, query, storage } = props;
  const model = props.model;
  const state = useSyncExternalStore(model.subscribe, model.current);
  const [showAll, setShowAll] = useState(() => readShowAll(storage));
  const [retry, setRetry] = useState(0);
  const searching = query.trim() !== '';

  useEffect(() => {
    if (searching) model.ensureScan(showAll, retry);
  }, [model, searching, showAll, retry, root]);

  if (root === null) {
    return (
      <div className="md-sidebar-empty">
        <p>{t('tree.empty')}</p>
        <button type="button" onClick={props.onOpenFolder}>
          {t('tree.openFolder')}
        </button>
      </div>
    );
  }

  const menu = (path: string, isDir: boolean) => (event: MouseEvent) => {
    if (!props.onFileMenu) return;
    event.preventDefault();
    const openable = !isDir && props.isTextOpenable(path);
    props.onFileMenu(path, { x: event.clientX, y: event.clientY }, openable);
  };
  const rootOpen = state.expanded.includes(root);
  const rootError = state.errors.get(root);

  type TreeLine =
    | { kind: 'entry'; entry: DirEntry; depth: number }
    | { kind: 'error'; folder: string; error: unknown; depth: number }
    | { kind: 'loading'; folder: string; depth: number };
  const lines: TreeLine[] = [];
  const addLines = (folder: string, depth: number) => {
    for (const entry of visibleEntries(state.entries.get(folder) ?? [], showAll)) {
      lines.push({ kind: 'entry', entry, depth });
      if (!entry.isDir || !state.expanded.includes(entry.path)) continue;
      const error = state.errors.get(entry.path);
      if (error !== undefined) {
        lines.push({ kind: 'error', folder: entry.path, error, depth: depth + 1 });
      } else if (state.loading.has(entry.path) && !state.entries.has(entry.path)) {
        lines.push({ kind: 'loading', folder: entry.path, depth: depth + 1 });
      } else {
        addLines(entry.path, depth + 1);
      }
    }
  };
  const renderLine = (index: number): ReactElement => {
    const line = lines[index];
    if (line.kind === 'entry') return renderRow(line.entry, line.depth);
    const style = { paddingLeft: INDENT_BASE + INDENT_STEP * line.depth };
    return line.kind === 'error' ? (
      <div
        key={`${line.folder}\0error`}
        className="md-tree-error md-tree-line"
        role="alert"
        style={style}
      >
        {props.describe(line.error)}
      </div>
    ) : (
      <div key={`${line.folder}\0loading`} className="md-tree-loading md-tree-line" style={style}>
        {t('tree.loading')}
      </div>
    );
  };

  function renderRow(entry: DirEntry, depth: number): ReactElement {
    const open = state.expanded.includes(entry.path);
    const current = !entry.isDir && entry.path === activePath;
    const onTrail =
      entry.isDir &&
      activePath !== null &&
      /^[\\/]/.test(activePath.charAt(entry.path.length)) &&
      activePath.startsWith(entry.path);
    const openable = entry.isDir || props.isTextOpenable(entry.path);
    return (
      <button
        key={entry.path}
        type="button"
        className={`md-tree-row${entry.isDir ? ' md-tree-folder' : ''}${current ? ' md-current' : ''}${onTrail ? ' md-on-path' : ''}`}
        style={{ paddingLeft: INDENT_BASE + INDENT_STEP * depth }}
        title={entry.path}
        disabled={!openable}
        aria-current={current ? 'true' : undefined}
        aria-expanded={entry.isDir ? open : undefined}
        data-path={entry.path}
        onClick={() => (entry.isDir ? model.toggle(entry.path) : props.onOpen(entry.path))}
        onContextMenu={menu(entry.path, entry.isDir)}
      >
        <span className="md-tree-mark">{entry.isDir ? (open ? '▾' : '▸') : ''}</span>
        {entry.name}
      </button>
    );
  }

  if (rootOpen) addLines(root, 0);

  return (
    <div className="md-file-tree">
      <div className="md-tree-tools">
        <label>
          <input
            type="checkbox"
            checked={showAll}
            onChange={(event) => {
              setShowAll(event.target.checked);
              writeShowAll(storage, event.target.checked);
            }}
          />
          {t('tree.showAll')}
        </label>
        <span className="md-tree-hint" title={t('tree.showAllHint')}>
          ?
        </span>
        <button
          type="button"
          className="md-tree-refresh"
          aria-label={t('tree.refresh')}
          title={t('tree.refresh')}
          disabled={state.refreshing}
          onClick={() => void model.refresh(searching)}
        >
          ↻
        </button>
      </div>
      <div className="md-tree-root">
        <button
          type="button"
          className="md-tree-row md-tree-folder"
          title={root}
          aria-expanded={rootOpen}
          onClick={() => model.toggle(root)}
        >
          <span className="md-tree-mark">{rootOpen ? '▾' : '▸'}</span>
          {rootName(root)}
        </button>
        <button type="button" className="md-tree-change" onClick={props.onOpenFolder}>
          {t('tree.changeDir')}
        </button>
      </div>
      {rootError !== undefined && (
        <div className="md-tree-error" role="alert">
          {props.describe(rootError)}
        </div>
      )}
      {searching ? (
        <NameResults {...props} state={state} onRetry={() => setRetry((n) => n + 1)} />
      ) : (
        <VirtualRows
          className="md-tree-rows"
          label={t('tree.aria')}
          count={lines.length}
          render={renderLine}
        />
      )}
    </div>
  );
}

function NameResults(props: FileTreePanelProps & { state: FileTreeState; onRetry(): void }) {
  const { t, state, query, root } = props;
  const results = useMemo(
    () => (state.scan && root !== null ? matchFileNames(state.scan.files, query, root) : []),
    [state.scan, query, root],
  );
  if (state.scanError !== null) {
    return (
      <div className="md-tree-error" role="alert">
        {props.describe(state.scanError)}
        <button type="button" onClick={props.onRetry}>
          {t('tree.searchRetry')}
        </button>
      </div>
    );
  }
  if (!state.scan) return <p className="md-sidebar-status">{t('tree.searching')}</p>;
  return (
    <div className="md-name-results">
      <p className="md-sidebar-status">
        {state.scan.truncated
          ? t('tree.searchTruncated')
          : results.length === 0
            ? t('tree.searchNone')
            : t('tree.searchCount', { count: results.length })}
      </p>
      {state.scan.truncated && results.length === 0 && (
        <p className="md-sidebar-status">{t('tree.searchNone')}</p>
      )}
      {results.map(({ file, ranges, trail }) => (
        <button
          key={file.path}
          type="button"
          className={`md-tree-row md-name-result${file.path === props.activePath ? ' md-current' : ''}`}
          title={file.path}
          data-path={file.path}
          disabled={!props.isTextOpenable(file.path)}
          onClick={() => props.onOpen(file.path)}
        >
          <span className="md-name">
            <Highlighted text={file.name} ranges={ranges} />
          </span>
          {trail && <span className="md-name-trail">{trail}</span>}
        </button>
      ))}
    </div>
  );
}
