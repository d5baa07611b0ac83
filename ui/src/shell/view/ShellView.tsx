import { useEffect, useRef } from 'react';
import type { HostAdapter } from '../../host-adapter/host-adapter';
import type { ShellController } from '../shell-controller';
import { ConflictBanner, ErrorBanner, Toast } from './Banners';
import { EditorArea } from './EditorArea';
import { Landing } from './Landing';
import { QuestionDialog } from './QuestionDialog';
import { StatusBar } from './StatusBar';
import { TabBar } from './TabBar';
import { Toolbar } from './Toolbar';
import { WorkspaceSidebar } from './WorkspaceSidebar';
import { documentName, ShellContext, t, useLocale, useShellState } from './use-shell';

function WindowTitle(props: { host: HostAdapter }) {
  const state = useShellState('document');
  const locale = useLocale();
  const document = state.document;
  const title = document ? documentName(document.path) : t('app.productName');
  // The window starts with the product name: nothing is sent until a document is shown.
  const shown = useRef(false);
  useEffect(() => {
    if (!shown.current && !document) return;
    shown.current = true;
    props.host.setTitle(title).catch(() => undefined);
  }, [title, locale, props.host]);
  return null;
}

function Layout(props: { host: HostAdapter }) {
  const state = useShellState('environment', 'mode', 'document');
  const locale = useLocale();
  useEffect(() => {
    window.document.documentElement.lang = locale;
  }, [locale]);
  return (
    <div className="md-app" data-environment={state.environment} data-mode={state.mode}>
      <h1 className="md-sr-only">{t('app.productName')}</h1>
      <WindowTitle host={props.host} />
      <Toolbar />
      <TabBar />
      <ErrorBanner />
      <ConflictBanner />
      <div className="md-shell-body">
        <WorkspaceSidebar host={props.host} />
        <main className="md-workspace">{state.document ? <EditorArea /> : <Landing />}</main>
      </div>
      <StatusBar />
      <QuestionDialog />
      <Toast />
    </div>
  );
}

export function ShellView(props: { controller: ShellController; host: HostAdapter }) {
  const { controller } = props;
  useEffect(() => {
    const stop = controller.start();
    // Ctrl+Tab has no accelerator text form; the shell cycles tabs itself.
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Tab' && event.ctrlKey && !event.altKey && !event.metaKey) {
        event.preventDefault();
        controller.run(event.shiftKey ? 'prevTab' : 'nextTab');
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      stop();
    };
  }, [controller]);
  return (
    <ShellContext.Provider value={controller}>
      <Layout host={props.host} />
    </ShellContext.Provider>
  );
}
