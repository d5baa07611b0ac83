import { useRef, useState } from 'react';
import { displayPath } from '../paths';
import type { TabRecord } from '../tabs';
import type { ShellState } from '../shell-controller';
import { ContextMenu, type MenuEntry } from './ContextMenu';
import { documentName, t, useController, useShellState } from './use-shell';

function tabMenu(
  controller: ReturnType<typeof useController>,
  tab: TabRecord,
  state: Pick<ShellState, 'activeId' | 'closedHistory' | 'document' | 'tabs'>,
): MenuEntry[] {
  const active = tab.id === state.activeId;
  const last = state.tabs[state.tabs.length - 1]?.id === tab.id;
  const anyDirty = state.tabs.some((other) =>
    other.id === state.activeId ? !!state.document?.dirty : other.dirty,
  );
  const path = active ? (state.document?.path ?? null) : tab.path;
  const entries: MenuEntry[] = [];
  if (state.tabs.length > 1 && !active)
    entries.push({
      key: 'tab.openInSplit',
      separator: true,
      action: () => controller.showReference(tab.id),
    });
  entries.push({
    key: 'tab.close',
    separator: true,
    action: () => void controller.closeTab(tab.id),
  });
  if (state.tabs.length > 1)
    entries.push({
      key: 'tab.closeOthers',
      action: () => void controller.closeMany('others', tab.id),
    });
  if (!last)
    entries.push({
      key: 'tab.closeRight',
      action: () => void controller.closeMany('right', tab.id),
    });
  if (anyDirty)
    entries.push({
      key: 'tab.closeUnmodified',
      action: () => void controller.closeMany('unmodified', tab.id),
    });
  entries.push({ key: 'tab.closeAll', action: () => void controller.closeMany('all', tab.id) });
  if (path) {
    entries.push({
      key: 'tab.copyPath',
      separator: true,
      action: () => void controller.copyPath({ ...tab, path }),
    });
    entries.push({ key: 'context.reveal', action: () => void controller.reveal(path) });
  }
  if (state.closedHistory.length)
    entries.push({
      key: 'tab.reopen',
      separator: true,
      action: () => void controller.reopenClosed(),
    });
  return entries;
}

export function TabBar() {
  const controller = useController();
  const state = useShellState('activeId', 'closedHistory', 'document', 'tabs');
  const [menu, setMenu] = useState<{ x: number; y: number; tab: TabRecord } | null>(null);
  const dragged = useRef<string | null>(null);
  const list = useRef<HTMLDivElement>(null);
  if (!state.tabs.length) return null;

  const focusTab = (id: string) =>
    requestAnimationFrame(() =>
      list.current?.querySelector<HTMLElement>(`[data-tab-id="${id}"]`)?.focus(),
    );

  return (
    <div className="md-tabs" role="tablist" aria-label={t('tab.list')} ref={list}>
      {state.tabs.map((tab) => {
        const active = tab.id === state.activeId;
        const path = active ? (state.document?.path ?? null) : tab.path;
        const dirty = active ? !!state.document?.dirty : tab.dirty;
        const label = documentName(path);
        return (
          <div
            key={tab.id}
            data-tab-id={tab.id}
            role="tab"
            tabIndex={active ? 0 : -1}
            aria-selected={active}
            className={`md-tab${active ? ' is-active' : ''}${dirty ? ' is-dirty' : ''}`}
            title={path ? displayPath(path) : label}
            draggable
            onClick={() => controller.activate(tab.id)}
            onAuxClick={(event) => {
              if (event.button === 1) void controller.closeTab(tab.id);
            }}
            onMouseDown={(event) => {
              if (event.button === 1) event.preventDefault();
            }}
            onContextMenu={(event) => {
              event.preventDefault();
              setMenu({ x: event.clientX, y: event.clientY, tab });
            }}
            onKeyDown={(event) => {
              if (event.key === 'Enter' || event.key === ' ') {
                event.preventDefault();
                controller.activate(tab.id);
              } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
                event.preventDefault();
                controller.cycle(event.key === 'ArrowLeft' ? -1 : 1);
                const next = controller.getState().activeId;
                if (next) focusTab(next);
              }
            }}
            onDragStart={(event) => {
              dragged.current = tab.id;
              event.dataTransfer.effectAllowed = 'move';
              event.dataTransfer.setData('text/x-zarvel-tab', tab.id);
            }}
            onDragOver={(event) => {
              if (dragged.current) event.preventDefault();
            }}
            onDrop={(event) => {
              event.preventDefault();
              if (dragged.current) controller.reorder(dragged.current, tab.id);
              dragged.current = null;
            }}
            onDragEnd={() => (dragged.current = null)}
          >
            <span className="md-tab-label">{label}</span>
            {dirty && (
              <span
                className="md-tab-dirty"
                title={t('app.dirtyTip')}
                aria-label={t('app.dirtyTip')}
              >
                •
              </span>
            )}
            <button
              type="button"
              className="md-tab-close"
              aria-label={t('tab.close')}
              title={t('tab.close')}
              tabIndex={-1}
              onClick={(event) => {
                event.stopPropagation();
                void controller.closeTab(tab.id);
              }}
            >
              ×
            </button>
          </div>
        );
      })}
      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          entries={tabMenu(controller, menu.tab, state)}
          onClose={() => setMenu(null)}
        />
      )}
    </div>
  );
}
