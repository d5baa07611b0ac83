import { createContext, useContext, useRef, useSyncExternalStore } from 'react';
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

/**
 * The shell's state, drawn again when one of `fields` changes (any change without them). The
 * state changes with every key press (the caret moves): a part of the window that shows nothing
 * of the caret names what it shows, and is left alone meanwhile.
 */
export function useShellState(): ShellState;
export function useShellState<K extends keyof ShellState>(...fields: K[]): Pick<ShellState, K>;
export function useShellState(...fields: (keyof ShellState)[]): ShellState {
  const controller = useController();
  const shown = useRef<ShellState | null>(null);
  const snapshot = () => {
    const state = controller.getState();
    const before = shown.current;
    // The state drawn last stands while the fields asked for are the same in it.
    if (before && fields.length > 0 && fields.every((field) => before[field] === state[field]))
      return before;
    shown.current = state;
    return state;
  };
  return useSyncExternalStore(controller.subscribe, snapshot);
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
