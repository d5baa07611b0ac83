import { createContext, useContext, useSyncExternalStore } from 'react';
import type { Locale } from '../../settings/messages';
import { currentLocale, onLocaleChange, translate } from '../../settings/translate';
import { fileName } from '../paths';
import type { MessageRef, ShellController, ShellState } from '../shell-controller';

export const ShellContext = createContext<ShellController | null>(null);

export function useController(): ShellController {
  const controller = useContext(ShellContext);
  if (!controller) throw new Error('no shell controller');
  return controller;
}

export function useShellState(): ShellState {
  const controller = useController();
  return useSyncExternalStore(controller.subscribe, controller.getState);
}

/** Re-renders on a change of the interface language. */
export function useLocale(): Locale {
  return useSyncExternalStore((listener) => onLocaleChange(listener), currentLocale);
}

export const t = translate;

export function message(ref: MessageRef): string {
  return translate(ref.key, ref.values);
}

/** The name the window title, the status bar and the tabs show for a document. */
export function documentName(path: string | null): string {
  return path ? fileName(path) : translate('app.untitled');
}
