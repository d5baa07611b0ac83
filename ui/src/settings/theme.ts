// The colour theme: the stored choice and the theme it gives.
import { readStoredValue, writeStored, type PreferenceStorage } from './storage';

export type ThemeChoice = 'system' | 'parchment' | 'dark' | 'mint';
export type EffectiveTheme = 'light' | 'parchment' | 'dark' | 'mint';
export const THEME_CHOICES: readonly ThemeChoice[] = ['system', 'parchment', 'dark', 'mint'];
const THEME_KEY = 'zarvel.theme.v1';

export const THEME_MENU_IDS: Readonly<Record<ThemeChoice, string>> = {
  system: 'themeSystem',
  parchment: 'themeParchment',
  dark: 'themeDark',
  mint: 'themeMint',
};

export function readThemeChoice(storage: PreferenceStorage | null): ThemeChoice {
  const stored = readStoredValue(storage, THEME_KEY);
  return THEME_CHOICES.includes(stored as ThemeChoice) ? (stored as ThemeChoice) : 'system';
}

export function writeThemeChoice(storage: PreferenceStorage | null, choice: ThemeChoice): void {
  writeStored(storage, THEME_KEY, choice);
}

export function effectiveTheme(choice: ThemeChoice, prefersDark: boolean): EffectiveTheme {
  if (choice !== 'system') return choice;
  return prefersDark ? 'dark' : 'light';
}
