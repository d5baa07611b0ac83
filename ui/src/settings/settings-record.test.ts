import { describe, expect, test } from 'vitest';
import { MemoryStorage } from '../host-adapter/memory-storage.test-support';
import { chartLanguageMap } from '../render/previews/chart-engines';
import { effectiveLocale, readLocaleChoice } from './language';
import {
  aliasConflicts,
  defaultSettings,
  normalizeSettings,
  parseAliasField,
  readSettings,
  stepFontScale,
} from './settings-record';
import { effectiveTheme, readThemeChoice } from './theme';

describe('the settings record on load', () => {
  test.each([
    [
      'limits out of range',
      { markdownLimitMB: 0, textLimitMB: 20000 },
      { markdownLimitMB: 20, textLimitMB: 100 },
    ],
    [
      'limits rounded',
      { markdownLimitMB: 7.6, textLimitMB: '50' },
      { markdownLimitMB: 8, textLimitMB: 100 },
    ],
    ['a margin too wide is automatic', { editorMargin: 300 }, { editorMargin: null }],
    ['a margin rounded', { editorMargin: 31.5 }, { editorMargin: 32 }],
    ['an unknown font scale', { fontScale: 'huge' }, { fontScale: 'normal' }],
    ['a non-boolean model switch', { modelViewer: 'no' }, { modelViewer: true }],
  ])('%s', (_, stored, expected) => {
    expect(normalizeSettings(stored)).toMatchObject(expected);
  });

  test('engines: one per known engine in table order, aliases cleaned, unknown ids dropped', () => {
    const many = Array.from({ length: 20 }, (_, index) => `lang${index}`);
    const settings = normalizeSettings({
      engines: [
        { id: 'rogue', langs: ['x'], enabled: true },
        { id: 'flowchart', langs: [' Flow ', 'flow', 7, '-bad', 'c++', 'a.b_c-d'], enabled: false },
        { id: 'mermaid', langs: many, enabled: 'yes' },
        { id: 'echarts', langs: ['!!'] },
      ],
    });
    expect(settings.engines).toEqual([
      { id: 'mermaid', langs: many.slice(0, 16), enabled: true },
      { id: 'echarts', langs: ['echarts'], enabled: true },
      { id: 'flowchart', langs: ['flow', 'c++', 'a.b_c-d'], enabled: false },
    ]);
  });

  test.each([['not json {'], ['"text"'], ['[1,2]'], ['null']])(
    'a stored value %s gives the whole default record',
    (raw) => {
      const storage = new MemoryStorage();
      storage.setItem('zarvel.settings.v1', raw);
      expect(readSettings(storage)).toEqual(defaultSettings());
    },
  );

  test('the alias field splits at ASCII and full-width commas and white space', () => {
    expect(parseAliasField('mermaid', 'Chart，graph, chart  DOT\tx')).toEqual([
      'chart',
      'graph',
      'dot',
      'x',
    ]);
    expect(parseAliasField('flowchart', ' , ')).toEqual(['flow']);
  });

  test('an alias claimed by two enabled engines warns once and goes to the first', () => {
    const settings = normalizeSettings({
      engines: [
        { id: 'mermaid', langs: ['mermaid', 'chart'], enabled: true },
        { id: 'echarts', langs: ['chart', 'echarts'], enabled: true },
        { id: 'flowchart', langs: ['chart'], enabled: false },
      ],
    });
    expect(aliasConflicts(settings)).toEqual(['chart']);
    expect(chartLanguageMap(settings.engines).engineFor('chart')).toBe('mermaid');
  });

  test('the font scale steps stop at the ends', () => {
    expect(stepFontScale('large', 1)).toBe('xlarge');
    expect(stepFontScale('xlarge', 1)).toBeNull();
    expect(stepFontScale('small', -1)).toBeNull();
  });
});

describe('language and theme choices', () => {
  test.each([
    ['auto', 'zh-TW', 'zh-CN'],
    ['auto', 'ZH', 'zh-CN'],
    ['auto', 'en-GB', 'en'],
    ['auto', '', 'en'],
    ['en', 'zh-CN', 'en'],
    ['zh-CN', 'en-US', 'zh-CN'],
  ] as const)('choice %s with system %s gives %s', (choice, system, locale) => {
    expect(effectiveLocale(choice, system)).toBe(locale);
  });

  test.each([
    ['zh-CN', 'zh-CN'],
    ['"en"', 'en'],
    ['fr', 'auto'],
    [null, 'auto'],
  ])('stored locale %j reads as %s', (stored, choice) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem('zarvel.locale.v1', stored);
    expect(readLocaleChoice(storage)).toBe(choice);
  });

  test('the system theme follows the dark preference; the others stand', () => {
    expect(effectiveTheme('system', true)).toBe('dark');
    expect(effectiveTheme('system', false)).toBe('light');
    expect(effectiveTheme('mint', true)).toBe('mint');
    const storage = new MemoryStorage();
    storage.setItem('zarvel.theme.v1', 'purple');
    expect(readThemeChoice(storage)).toBe('system');
    storage.setItem('zarvel.theme.v1', 'parchment');
    expect(readThemeChoice(storage)).toBe('parchment');
  });
});
