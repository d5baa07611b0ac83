// Stored preferences the shell reads at start: the open size limits (missing or unreadable values give
// 20 and 100 MB) and the interface language.
import type { Locale } from '../settings/messages';
import type { ShellSettings } from './shell-controller';

const SETTINGS_KEY = 'zarvel.settings.v1';

function positive(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : undefined;
}

export function readShellSettings(page: Window): Partial<ShellSettings> {
  try {
    const parsed: unknown = JSON.parse(page.localStorage.getItem(SETTINGS_KEY) ?? 'null');
    if (typeof parsed !== 'object' || parsed === null) return {};
    const record = parsed as Record<string, unknown>;
    const settings: Partial<ShellSettings> = {};
    const markdown = positive(record.markdownLimitMB);
    const text = positive(record.textLimitMB);
    if (markdown !== undefined) settings.markdownLimitMB = markdown;
    if (text !== undefined) settings.textLimitMB = text;
    return settings;
  } catch {
    return {};
  }
}

const LOCALE_KEY = 'zarvel.locale.v1';

/** The stored interface language: "zh-CN" or "en", or null for "auto" and anything unreadable. */
export function readLocaleChoice(page: Window): Locale | null {
  try {
    const raw = page.localStorage.getItem(LOCALE_KEY);
    if (raw === null) return null;
    let value: unknown = raw;
    try {
      value = JSON.parse(raw);
    } catch {
      // stored as the bare text
    }
    return value === 'zh-CN' || value === 'en' ? value : null;
  } catch {
    return null;
  }
}
