import { useMemo } from 'react';
import { hostAdapter } from '../host-adapter';
import { ShellController } from '../shell/shell-controller';
import { readLocaleChoice, readShellSettings } from '../shell/settings';
import { setCurrentLocale } from '../settings/translate';
import { ShellView } from '../shell/view/ShellView';
import '../shell/shell.css';

declare global {
  interface Window {
    /** Present only in pages driven by test automation. */
    __zarvelShell?: ShellController;
  }
}

/** The application: one document manager for the window, rendered by the shell. */
export function App() {
  const host = hostAdapter();
  const controller = useMemo(() => {
    const locale = readLocaleChoice(window);
    if (locale) setCurrentLocale(locale);
    const created = new ShellController({ host, settings: readShellSettings(window) });
    if (typeof navigator !== 'undefined' && navigator.webdriver) window.__zarvelShell = created;
    return created;
  }, [host]);
  return <ShellView controller={controller} host={host} />;
}
