// The open size limits, read from the stored preferences; missing or unreadable values give 20 and 100 MB.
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
