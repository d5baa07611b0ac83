import { memo, type ReactNode } from 'react';
import { Highlighted } from './Highlighted';
import { activeHeading, outlineLevel, outlineRows, type OutlineItem } from './outline-rows';
import type { Translate } from './sidebar-types';
import { substringMatch } from './text-match';
import { VirtualRows } from './VirtualRows';

export interface OutlinePanelProps {
  t: Translate;
  hasDocument: boolean;
  outline: readonly OutlineItem[];
  caretBlock: number | null;
  collapsed: ReadonlySet<number>;
  query: string;
  onToggle(blockIndex: number): void;
  onReveal(blockIndex: number): void;
  /** The interface language: the panel's texts change with it. */
  locale?: string;
}

const INDENT = 14;

/** Drawn again only when what it shows changes: a long document has thousands of headings, and
 *  the document changes on every key press. */
export const OutlinePanel = memo(OutlinePanelView);

function OutlinePanelView(props: OutlinePanelProps) {
  const { t, outline, query } = props;
  if (!props.hasDocument) return <p className="md-sidebar-status">{t('outline.noFile')}</p>;
  if (outline.length === 0) return <p className="md-sidebar-status">{t('outline.noHeadings')}</p>;
  const active = activeHeading(outline, props.caretBlock);

  const label = (item: OutlineItem) => (item.text.trim() ? item.text : t('outline.emptyHeading'));
  const row = (item: OutlineItem, indent: number, content: ReactNode, toggle?: ReactNode) => {
    const level = outlineLevel(item);
    return (
      <div
        key={item.blockIndex}
        className={`md-outline-row${item.blockIndex === active ? ' md-current' : ''}`}
        style={{ paddingLeft: indent }}
      >
        {toggle ?? <span className="md-outline-toggle-space" />}
        <button
          type="button"
          className="md-outline-item"
          data-block={item.blockIndex}
          title={t('outline.itemTip', { index: item.blockIndex + 1, level })}
          onClick={() => props.onReveal(item.blockIndex)}
        >
          <span className="md-outline-level">H{level}</span>
          {content}
        </button>
      </div>
    );
  };

  if (query.trim() !== '') {
    const hits = outline.flatMap((item) => {
      const match = substringMatch(query, item.text);
      return match ? [{ item, match }] : [];
    });
    if (hits.length === 0) return <p className="md-sidebar-status">{t('outline.searchNone')}</p>;
    return (
      <VirtualRows
        className="md-outline"
        role="list"
        label={t('outline.aria')}
        count={hits.length}
        render={(k) =>
          row(
            hits[k].item,
            INDENT * (outlineLevel(hits[k].item) - 1),
            <Highlighted text={hits[k].item.text} ranges={hits[k].match.ranges} />,
          )
        }
      />
    );
  }

  // A long document has thousands of headings: only those near the panel's view are drawn.
  const rows = outlineRows(outline, props.collapsed);
  return (
    <VirtualRows
      className="md-outline"
      label={t('outline.aria')}
      count={rows.length}
      render={(k) => {
        const { item, depth, hasChildren, collapsed } = rows[k];
        return row(
          item,
          INDENT * depth,
          <span>{label(item)}</span>,
          hasChildren ? (
            <button
              type="button"
              className="md-outline-toggle"
              aria-label={t(collapsed ? 'outline.expand' : 'outline.collapse')}
              aria-expanded={!collapsed}
              onClick={() => props.onToggle(item.blockIndex)}
            >
              {collapsed ? '▸' : '▾'}
            </button>
          ) : undefined,
        );
      }}
    />
  );
}
