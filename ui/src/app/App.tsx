import { useEffect, useMemo } from 'react';
import { prepareFirstLayout } from '../editor';
import { hostAdapter } from '../host-adapter';
import { ShellController } from '../shell/shell-controller';
import { ShellView } from '../shell/view/ShellView';
import { Preferences } from '../settings/preferences';
import { PreferencesDialog } from '../settings/PreferencesDialog';
import '../shell/shell.css';
import '../settings/preferences.css';

declare global {
  interface Window {
    /** Present only in pages driven by test automation. */
    __zarvelShell?: ShellController;
    __zarvelPreferences?: Preferences;
  }
}

/** The application: one document manager for the window, rendered by the shell, and its preferences. */
export function App() {
  const host = hostAdapter();
  const { controller, preferences } = useMemo(() => {
    let shell: ShellController | null = null;
    // Read first: the language applies before anything is rendered.
    const preferences = new Preferences({
      host,
      page: window,
      onChecksChanged: () => shell?.refreshMenuChecked(),
      onSettingsChanged: (settings) =>
        shell?.setLimits({
          markdownLimitMB: settings.markdownLimitMB,
          textLimitMB: settings.textLimitMB,
        }),
      onError: (error) => shell?.report(error),
    });
    const { settings } = preferences.getState();
    shell = new ShellController({
      host,
      settings: { markdownLimitMB: settings.markdownLimitMB, textLimitMB: settings.textLimitMB },
      menuChecks: () => preferences.checkedIds(),
      richOptions: preferences.richOptions(),
      warmEditor: () =>
        prepareFirstLayout(document.querySelector<HTMLElement>('.md-app') ?? document.body),
    });
    if (typeof navigator !== 'undefined' && navigator.webdriver) {
      window.__zarvelShell = shell;
      window.__zarvelPreferences = preferences;
    }
    return { controller: shell, preferences };
  }, [host]);
  // Runs after the shell view has started the document manager, so these bindings replace its own.
  useEffect(() => preferences.start(), [preferences]);
  // With no document to show yet, the first editor's layout is paid ahead while the window waits.
  useEffect(() => controller.warmEditorWhileIdle(), [controller]);
  return (
    <>
      <ShellView controller={controller} host={host} />
      <PreferencesDialog preferences={preferences} />
    </>
  );
}
