import { useEffect, useRef } from 'react';
import { describe } from '../../host-adapter/describe';
import type { HostAdapter } from '../../host-adapter/host-adapter';
import { Sidebar, type SidebarHandle } from '../../sidebar';
import { isTextOpenable } from '../paths';
import { t, useController, useLocale, useShellState } from './use-shell';

/** The sidebar beside the documents, fed by the shell's workspace and outline. */
export function WorkspaceSidebar(props: { host: HostAdapter }) {
  const controller = useController();
  const state = useShellState();
  useLocale();
  const sidebar = useRef<SidebarHandle>(null);
  const request = state.sidebarRequest;

  useEffect(() => {
    if (!request) return;
    if (request.panel === 'search' && request.focus) sidebar.current?.globalSearch();
    else sidebar.current?.showPanel(request.panel, true);
  }, [request]);

  return (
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
      onToggleOutline={(block) => controller.toggleOutline(block)}
      onRevealBlock={(block) => controller.revealBlock(block)}
      onOpen={(path) => void controller.open(path)}
      onOpenAt={(path, line, column) => void controller.openAt(path, line, column)}
      onOpenFolder={() => void controller.openFolder()}
      onPanelChange={(_panel, byUser) => {
        if (byUser) controller.panelChosenByUser();
      }}
      isTextOpenable={isTextOpenable}
    />
  );
}
