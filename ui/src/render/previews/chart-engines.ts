/** The chart engines, their fence languages and the map from language to engine. */

export type ChartEngineId = 'mermaid' | 'echarts' | 'flowchart';

export interface ChartEngineSetting {
  id: ChartEngineId;
  langs: readonly string[];
  enabled: boolean;
}

/** Table order decides which engine gets a language that two engines claim. */
export const CHART_ENGINES: readonly { id: ChartEngineId; labelKey: string; langs: string[] }[] = [
  { id: 'mermaid', labelKey: 'engine.mermaid', langs: ['mermaid'] },
  { id: 'echarts', labelKey: 'engine.echarts', langs: ['echarts'] },
  { id: 'flowchart', labelKey: 'engine.flowchart', langs: ['flow'] },
];

const ALIAS = /^[a-z0-9][a-z0-9+._-]*$/;
const MAX_ALIASES = 16;

/** Valid, distinct aliases (at most 16); the engine's defaults when none is left. */
export function cleanAliases(id: ChartEngineId, langs: readonly unknown[] | undefined): string[] {
  const out: string[] = [];
  for (const raw of langs ?? []) {
    if (typeof raw !== 'string') continue;
    const lang = raw.trim().toLowerCase();
    if (!ALIAS.test(lang) || out.includes(lang)) continue;
    out.push(lang);
    if (out.length === MAX_ALIASES) break;
  }
  return out.length ? out : [...CHART_ENGINES.find((e) => e.id === id)!.langs];
}

/** The settings of every engine, from stored ones where present. */
export function chartEngineSettings(
  stored: readonly Partial<ChartEngineSetting>[] = [],
): ChartEngineSetting[] {
  return CHART_ENGINES.map(({ id }) => {
    const saved = stored.find((s) => s?.id === id);
    return {
      id,
      langs: cleanAliases(id, saved?.langs as unknown[] | undefined),
      enabled: typeof saved?.enabled === 'boolean' ? saved.enabled : true,
    };
  });
}

export interface ChartLanguageMap {
  /** The engine for a fence language (trimmed, lower-cased), or null. */
  engineFor(lang: string | null | undefined): ChartEngineId | null;
  /** Languages claimed by more than one enabled engine, with the engines in table order. */
  readonly conflicts: ReadonlyMap<string, ChartEngineId[]>;
}

export function chartLanguageMap(settings: readonly ChartEngineSetting[]): ChartLanguageMap {
  const map = new Map<string, ChartEngineId>();
  const claims = new Map<string, ChartEngineId[]>();
  for (const { id } of CHART_ENGINES) {
    const setting = settings.find((s) => s.id === id);
    if (!setting?.enabled) continue;
    for (const lang of setting.langs) {
      if (!map.has(lang)) map.set(lang, id);
      claims.set(lang, [...(claims.get(lang) ?? []), id]);
    }
  }
  const conflicts = new Map([...claims].filter(([, ids]) => ids.length > 1));
  return {
    engineFor: (lang) => map.get((lang ?? '').trim().toLowerCase()) ?? null,
    conflicts,
  };
}
