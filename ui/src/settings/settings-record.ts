// The settings record: what the preferences dialog edits, with the normalisation every stored
// value goes through on load.
import { readStoredValue, writeStored, type PreferenceStorage } from './storage';

export type FontScale = 'small' | 'normal' | 'large' | 'xlarge';

export interface EngineSetting {
  id: string;
  langs: string[];
  enabled: boolean;
}

export interface Settings {
  engines: EngineSetting[];
  editorMargin: number | null;
  fontScale: FontScale;
  modelViewer: boolean;
  markdownLimitMB: number;
  textLimitMB: number;
}

export const ENGINES: ReadonlyArray<{ id: string; label: string; aliases: readonly string[] }> = [
  { id: 'mermaid', label: 'engine.mermaid', aliases: ['mermaid'] },
  { id: 'echarts', label: 'engine.echarts', aliases: ['echarts'] },
  { id: 'flowchart', label: 'engine.flowchart', aliases: ['flow'] },
];

export const FONT_SCALES: ReadonlyArray<{
  id: FontScale;
  label: string;
  bodyPx: number;
  sourcePx: number;
  printPt: number;
}> = [
  { id: 'small', label: 'settings.fontSmall', bodyPx: 13, sourcePx: 12, printPt: 10 },
  { id: 'normal', label: 'settings.fontNormal', bodyPx: 15, sourcePx: 13, printPt: 11 },
  { id: 'large', label: 'settings.fontLarge', bodyPx: 17, sourcePx: 15, printPt: 12 },
  { id: 'xlarge', label: 'settings.fontXLarge', bodyPx: 19, sourcePx: 16, printPt: 13 },
];

export const LIMIT_RANGE = { min: 1, max: 10240 } as const;
export const MARGIN_RANGE = { min: 0, max: 240 } as const;
const MAX_ALIASES = 16;

export function defaultSettings(): Settings {
  return {
    engines: ENGINES.map((engine) => ({
      id: engine.id,
      langs: [...engine.aliases],
      enabled: true,
    })),
    editorMargin: null,
    fontScale: 'normal',
    modelViewer: true,
    markdownLimitMB: 20,
    textLimitMB: 100,
  };
}

/** Trimmed, lower-cased names that start with a letter or digit; no repeats; at most 16. */
export function normalizeAliases(values: unknown): string[] {
  if (!Array.isArray(values)) return [];
  const kept: string[] = [];
  for (const value of values) {
    if (typeof value !== 'string') continue;
    const alias = value.trim().toLowerCase();
    if (!/^[\p{L}\p{N}][\p{L}\p{N}+._-]*$/u.test(alias) || kept.includes(alias)) continue;
    kept.push(alias);
    if (kept.length === MAX_ALIASES) break;
  }
  return kept;
}

/** Splits the alias field at commas (ASCII or full width) and white space. */
export function parseAliasField(text: string): string[] {
  return normalizeAliases(text.split(/[,，\s]+/));
}

/** A number rounded into the range, or null when it is no finite number or falls outside. */
export function roundedInRange(value: unknown, range: { min: number; max: number }): number | null {
  if (typeof value !== 'number' || !Number.isFinite(value)) return null;
  const rounded = Math.round(value);
  return rounded >= range.min && rounded <= range.max ? rounded : null;
}

export function normalizeSettings(stored: unknown): Settings {
  const defaults = defaultSettings();
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return defaults;
  const record = stored as Record<string, unknown>;
  const storedEngines = Array.isArray(record.engines) ? record.engines : [];
  const engines = ENGINES.map((engine) => {
    const entry = storedEngines.find(
      (candidate): candidate is Record<string, unknown> =>
        typeof candidate === 'object' && candidate !== null && candidate.id === engine.id,
    );
    const langs = normalizeAliases(entry?.langs);
    return {
      id: engine.id,
      langs: langs.length ? langs : [...engine.aliases],
      enabled: typeof entry?.enabled === 'boolean' ? entry.enabled : true,
    };
  });
  const fontScale = FONT_SCALES.some((scale) => scale.id === record.fontScale)
    ? (record.fontScale as FontScale)
    : defaults.fontScale;
  return {
    engines,
    editorMargin: roundedInRange(record.editorMargin, MARGIN_RANGE),
    fontScale,
    modelViewer: typeof record.modelViewer === 'boolean' ? record.modelViewer : true,
    markdownLimitMB:
      roundedInRange(record.markdownLimitMB, LIMIT_RANGE) ?? defaults.markdownLimitMB,
    textLimitMB: roundedInRange(record.textLimitMB, LIMIT_RANGE) ?? defaults.textLimitMB,
  };
}

const SETTINGS_KEY = 'zarvel.settings.v1';

export function readSettings(storage: PreferenceStorage | null): Settings {
  const stored = readStoredValue(storage, SETTINGS_KEY);
  return normalizeSettings(typeof stored === 'string' ? null : stored);
}

export function writeSettings(storage: PreferenceStorage | null, settings: Settings): void {
  writeStored(storage, SETTINGS_KEY, JSON.stringify(settings));
}

/** Fence language → engine id, for the enabled engines; the first engine naming an alias wins. */
export function chartEngineMap(settings: Settings): Record<string, string> {
  const map: Record<string, string> = {};
  for (const engine of settings.engines) {
    if (!engine.enabled) continue;
    for (const alias of engine.langs) if (!(alias in map)) map[alias] = engine.id;
  }
  return map;
}

/** Aliases named by more than one enabled engine, once each, in order of first appearance. */
export function aliasConflicts(settings: Settings): string[] {
  const seen = new Map<string, number>();
  for (const engine of settings.engines) {
    if (!engine.enabled) continue;
    for (const alias of engine.langs) seen.set(alias, (seen.get(alias) ?? 0) + 1);
  }
  return [...seen].filter(([, count]) => count > 1).map(([alias]) => alias);
}

/** One step of the font scale up or down; null beyond the ends. */
export function stepFontScale(scale: FontScale, step: 1 | -1): FontScale | null {
  const index = FONT_SCALES.findIndex((entry) => entry.id === scale) + step;
  return index >= 0 && index < FONT_SCALES.length ? FONT_SCALES[index].id : null;
}
