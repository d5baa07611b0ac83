import { MESSAGES, isMessageKey, type Locale } from './messages';

export type MessageValues = Readonly<Record<string, unknown>>;

/** Gives the text of a message key with its {name} placeholders filled in. */
export type Translate = (key: string, values?: MessageValues) => string;

/**
 * Replaces each `{name}` whose name is among the values by the value's text;
 * any other placeholder stays as written.
 */
export function fillPlaceholders(text: string, values?: MessageValues): string {
  if (!values) return text;
  return text.replace(/\{(\w+)\}/g, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}

/** The text of a key in one language; an unknown key shows as itself. */
export function translateIn(locale: Locale, key: string, values?: MessageValues): string {
  const text = isMessageKey(key) ? MESSAGES[locale][key] : key;
  return fillPlaceholders(text, values);
}

/** The language a fresh profile starts in: Chinese for a Chinese system, else English. */
export function systemLocale(): Locale {
  const language = typeof navigator === 'undefined' ? '' : String(navigator.language ?? '');
  return language.toLowerCase().startsWith('zh') ? 'zh-CN' : 'en';
}

let current: Locale = systemLocale();
const listeners = new Set<(locale: Locale) => void>();

export function currentLocale(): Locale {
  return current;
}

/** Switches the interface language; the language settings own the choice and call this. */
export function setCurrentLocale(locale: Locale): void {
  if (locale === current) return;
  current = locale;
  for (const listener of Array.from(listeners)) listener(locale);
}

export function onLocaleChange(listener: (locale: Locale) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The text of a key in the current interface language. */
export function translate(key: string, values?: MessageValues): string {
  return translateIn(current, key, values);
}
