import { useCallback, useEffect, useRef, useState } from 'react';
import { describe } from '../../host-adapter/describe';
import type { HostAdapter } from '../../host-adapter/host-adapter';
import { Sidebar, type SidebarHandle } from '../../sidebar';
import { isTextOpenable } from '../paths';
import { ContextMenu, type MenuEntry } from './ContextMenu';
import { t, useController, useLocale, useShellState } from './use-shell';

/** The sidebar beside the documents, fed by the shell's workspace and outline. */
export function WorkspaceSidebar(props: { host: HostAdapter }) {
  const controller = useController();
  const state = useShellState(
    'caretBlock',
    'collapsedOutline',
    'document',
    'outline',
    'sidebarRequest',
    'workspaceRoot',
  );
  const locale = useLocale();
  // Kept the same from one drawing to the next, so that the outline is drawn only when it changes.
  const toggleOutline = useCallback(
    (block: number) => controller.toggleOutline(block),
    [controller],
  );
  const revealBlock = useCallback((block: number) => controller.revealBlock(block), [controller]);
  const sidebar = useRef<SidebarHandle>(null);
  const [menu, setMenu] = useState<{ x: number; y: number; path: string } | null>(null);
  // The file menu of a tree row; comparing with a file comes with the compare view.
  const fileMenu = (path: string): MenuEntry[] => [
    { key: 'context.reveal', action: () => void controller.reveal(path) },
  ];
  const request = state.sidebarRequest;

  useEffect(() => {
    if (!request) return;
    if (request.panel === 'search' && request.focus) sidebar.current?.globalSearch();
    else sidebar.current?.showPanel(request.panel, true);
  }, [request]);

  return (
    <>
      <Sidebar
        ref={sidebar}
        host={props.host}
        t={t}
        describe={(failure) => describe(failure)}
        root={state.workspaceRoot}
        activePath={state.document?.path ?? null}
        hasDocument={state.document !== null}
        outline={state.outline}
        caretBlock={state.caretBlock}
        collapsedOutline={state.collapsedOutline}
        locale={locale}
        onToggleOutline={toggleOutline}
        onRevealBlock={revealBlock}
        onOpen={(path) => void controller.open(path)}
        onOpenAt={(path, line, column) => void controller.openAt(path, line, column)}
        onOpenFolder={() => void controller.openFolder()}
        onPanelChange={(_panel, byUser) => {
          if (byUser) controller.panelChosenByUser();
        }}
        isTextOpenable={isTextOpenable}
        onFileMenu={(path, at) => path && setMenu({ ...at, path })}
      />
      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          entries={fileMenu(menu.path)}
          onClose={() => setMenu(null)}
        />
      )}
    </>
  );
}
