import { useEffect, useMemo, useReducer, useState } from 'react';
import type { HostAdapter } from '../host-adapter/host-adapter';
import { ContentSearch, groupByPath, NO_SEARCH } from './content-search';
import { Highlighted } from './Highlighted';
import type { DescribeFailure, Translate } from './sidebar-types';
import { fileName } from '../shell/paths';

export interface SearchPanelProps {
  host: HostAdapter;
  t: Translate;
  describe: DescribeFailure;
  root: string | null;
  activePath: string | null;
  query: string;
  caseSensitive: boolean;
  onCaseSensitive(on: boolean): void;
  onOpenAt(path: string, line: number, column: number): void;
}

export function SearchPanel(props: SearchPanelProps) {
  const { t, root, query, caseSensitive } = props;
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  const [search, setSearch] = useState<ContentSearch | null>(null);
  useEffect(() => {
    const made = new ContentSearch(props.host, () => rerender());
    setSearch(made);
    return () => made.dispose();
  }, [props.host]);
  useEffect(() => search?.update(root, query, caseSensitive), [search, root, query, caseSensitive]);
  const view = search?.current() ?? NO_SEARCH;
  const groups = useMemo(() => groupByPath(view.matches), [view.matches]);

  if (root === null) return <p className="md-sidebar-status">{t('search.needFolder')}</p>;
  const idle = query.trim() === '';
  return (
    <div className="md-content-search">
      <div className="md-search-tools">
        <button
          type="button"
          className="md-search-case"
          aria-label={t('search.caseSensitive')}
          title={t('search.caseSensitive')}
          aria-pressed={caseSensitive}
          onClick={() => props.onCaseSensitive(!caseSensitive)}
        >
          Aa
        </button>
        <span className="md-sidebar-status" role="status">
          {idle
            ? t('search.idle')
            : view.searching
              ? t('search.searching', { scanned: view.scanned })
              : view.done
                ? t('search.summary', { matches: view.matches.length, files: groups.length })
                : ''}
        </span>
      </div>
      {view.truncated && <p className="md-sidebar-status">{t('search.truncated')}</p>}
      {view.error !== null && (
        <p className="md-tree-error" role="alert">
          {props.describe(view.error)}
        </p>
      )}
      {!idle && view.done && view.matches.length === 0 && view.error === null && (
        <p className="md-sidebar-status">{t('search.empty')}</p>
      )}
      {groups.map((group) => (
        <section key={group.path} className="md-search-group">
          <header
            className={`md-search-file${group.path === props.activePath ? ' md-current' : ''}`}
            title={group.path}
          >
            <span className="md-search-file-name">{fileName(group.path)}</span>
            <span className="md-search-count">
              {t('search.fileMatches', { count: group.matches.length })}
            </span>
          </header>
          {group.matches.map((match) => (
            <button
              key={`${match.line}:${match.column}`}
              type="button"
              className="md-search-hit"
              title={`${match.path}:${match.line}:${match.column}`}
              data-line={match.line}
              onClick={() => props.onOpenAt(match.path, match.line, match.column)}
            >
              <span className="md-search-line">{match.line}</span>
              <span className="md-search-text">
                <Highlighted
                  text={match.text}
                  ranges={[codePointRange(match.text, match.hitStart, match.hitEnd)]}
                />
              </span>
            </button>
          ))}
        </section>
      ))}
    </div>
  );
}

/** Host offsets count code points; the page's strings count UTF-16 units. */
function codePointRange(text: string, start: number, end: number): [number, number] {
  let units = 0;
  let index = 0;
  let from = text.length;
  let to = text.length;
  for (const character of text) {
    if (index === start) from = units;
    if (index === end) to = units;
    units += character.length;
    index++;
  }
  if (index === start) from = units;
  if (index === end) to = units;
  return [from, to];
}
