// The settings record: what the preferences dialog edits, with the normalisation every stored
// value goes through on load.
import {
  CHART_ENGINES,
  chartEngineSettings,
  chartLanguageMap,
  cleanAliases,
  type ChartEngineId,
  type ChartEngineSetting,
} from '../render/previews/chart-engines';
import { readStoredValue, writeStored, type PreferenceStorage } from './storage';

export type FontScale = 'small' | 'normal' | 'large' | 'xlarge';

export interface EngineSetting {
  id: ChartEngineId;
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

/** The chart engines in table order, with the message key of each one's name. */
export const ENGINES: ReadonlyArray<{
  id: ChartEngineId;
  label: string;
  aliases: readonly string[];
}> = CHART_ENGINES.map((engine) => ({
  id: engine.id,
  label: engine.labelKey,
  aliases: engine.langs,
}));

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

/** Splits an engine's alias field at commas (ASCII or full width) and white space. */
export function parseAliasField(id: ChartEngineId, text: string): string[] {
  return cleanAliases(id, text.split(/[,，\s]+/));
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
  const storedEngines = Array.isArray(record.engines)
    ? record.engines.filter(
        (entry): entry is Partial<ChartEngineSetting> =>
          typeof entry === 'object' && entry !== null,
      )
    : [];
  const engines = chartEngineSettings(storedEngines).map((engine) => ({
    ...engine,
    langs: [...engine.langs],
  }));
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

/** Aliases named by more than one enabled engine, once each. */
export function aliasConflicts(settings: Settings): string[] {
  return [...chartLanguageMap(settings.engines).conflicts.keys()];
}

/** One step of the font scale up or down; null beyond the ends. */
export function stepFontScale(scale: FontScale, step: 1 | -1): FontScale | null {
  const index = FONT_SCALES.findIndex((entry) => entry.id === scale) + step;
  return index >= 0 && index < FONT_SCALES.length ? FONT_SCALES[index].id : null;
}
