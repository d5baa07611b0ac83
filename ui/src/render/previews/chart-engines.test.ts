import { expect, test } from 'vitest';
import { chartEngineSettings, chartLanguageMap, cleanAliases } from './chart-engines';

test('a fence language is looked up trimmed and lower-cased', () => {
  const map = chartLanguageMap(chartEngineSettings());
  expect(map.engineFor('Mermaid ')).toBe('mermaid');
  expect(map.engineFor('flow')).toBe('flowchart');
  expect(map.engineFor('echarts')).toBe('echarts');
  expect(map.engineFor('js')).toBeNull();
  expect(map.engineFor(null)).toBeNull();
});

test('an alias claimed twice goes to the earlier engine and is reported', () => {
  const map = chartLanguageMap(
    chartEngineSettings([
      { id: 'echarts', langs: ['echarts', 'chart'] },
      { id: 'mermaid', langs: ['mermaid', 'chart'] },
    ]),
  );
  expect(map.engineFor('chart')).toBe('mermaid');
  expect([...map.conflicts]).toEqual([['chart', ['mermaid', 'echarts']]]);
});

test('a disabled engine makes its fences ordinary code', () => {
  const map = chartLanguageMap(chartEngineSettings([{ id: 'echarts', enabled: false }]));
  expect(map.engineFor('echarts')).toBeNull();
  expect(map.conflicts.size).toBe(0);
});

test.each([
  [
    [' Graph ', 'graph', 'bad alias', '-x', 'c++'],
    ['graph', 'c++'],
  ],
  [['', '  '], ['mermaid']],
  [Array.from({ length: 20 }, (_, i) => `a${i}`), Array.from({ length: 16 }, (_, i) => `a${i}`)],
])('aliases %j are kept as %j', (langs, kept) => {
  expect(cleanAliases('mermaid', langs)).toEqual(kept);
});
