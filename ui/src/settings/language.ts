// The interface language: the stored choice and the locale it gives.
import type { Locale } from './messages';
import { readStoredValue, writeStored, type PreferenceStorage } from './storage';

export type LocaleChoice = 'auto' | Locale;
export const LOCALE_CHOICES: readonly LocaleChoice[] = ['auto', 'zh-CN', 'en'];
const LOCALE_KEY = 'zarvel.locale.v1';

/** The menu id of each choice, and the message key of its name. */
export const LOCALE_MENU_IDS: Readonly<Record<LocaleChoice, string>> = {
  auto: 'langAuto',
  'zh-CN': 'langZh',
  en: 'langEn',
};

export function readLocaleChoice(storage: PreferenceStorage | null): LocaleChoice {
  const stored = readStoredValue(storage, LOCALE_KEY);
  return LOCALE_CHOICES.includes(stored as LocaleChoice) ? (stored as LocaleChoice) : 'auto';
}

export function writeLocaleChoice(storage: PreferenceStorage | null, choice: LocaleChoice): void {
  writeStored(storage, LOCALE_KEY, choice);
}

/** "auto" follows the system language: Chinese for any zh variant, else English. */
export function effectiveLocale(choice: LocaleChoice, systemLanguage: string): Locale {
  if (choice !== 'auto') return choice;
  return systemLanguage.toLowerCase().startsWith('zh') ? 'zh-CN' : 'en';
}
