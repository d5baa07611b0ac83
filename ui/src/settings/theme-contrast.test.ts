import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { THEME_CHOICES } from './theme';

// Every theme's text colours against its page and chrome, from the style sheets themselves.

const shellCss = readFileSync(join(__dirname, '../shell/shell.css'), 'utf8');
const themeCss = readFileSync(join(__dirname, 'preferences.css'), 'utf8');

function variables(block: string): Record<string, string> {
  const found: Record<string, string> = {};
  for (const match of block.matchAll(/--(md-[\w-]+):\s*(#[0-9a-fA-F]{6})\s*;/g))
    found[match[1]] = match[2];
  return found;
}

function blockOf(css: string, selector: string): string {
  const start = css.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`no rule for ${selector}`);
  return css.slice(start, css.indexOf('}', start));
}

const light = variables(blockOf(shellCss, ':root'));
const palettes: Record<string, Record<string, string>> = { light };
for (const theme of THEME_CHOICES.filter((choice) => choice !== 'system'))
  palettes[theme] = { ...light, ...variables(blockOf(themeCss, `:root[data-theme='${theme}']`)) };

function luminance(hex: string): number {
  const channels = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16) / 255);
  const [r, g, b] = channels.map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function contrast(a: string, b: string): number {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

test('the contrast formula gives the known extremes', () => {
  expect(contrast('#000000', '#ffffff')).toBeCloseTo(21, 5);
  expect(contrast('#777777', '#ffffff')).toBeCloseTo(4.48, 2);
});

// Text colour, background, and the least ratio: 4.5 for body-size text (WCAG AA).
const PAIRS: Array<[string, string]> = [
  ['md-text', 'md-page'],
  ['md-text', 'md-canvas'],
  ['md-text', 'md-chrome'],
  ['md-text', 'md-code-bg'],
  ['md-text-soft', 'md-page'],
  ['md-text-soft', 'md-chrome'],
  ['md-muted', 'md-page'],
  ['md-muted', 'md-chrome'],
  ['md-accent', 'md-page'],
  ['md-warn', 'md-warn-bg'],
  ['md-danger', 'md-danger-bg'],
];

test.each(Object.keys(palettes))('the %s theme reads at AA contrast', (theme) => {
  const palette = palettes[theme];
  const low: string[] = [];
  for (const [text, background] of PAIRS) {
    const ratio = contrast(palette[text], palette[background]);
    if (!(ratio >= 4.5)) low.push(`${text} on ${background}: ${ratio.toFixed(2)}`);
  }
  expect(low).toEqual([]);
});

test('the themes are really different palettes', () => {
  const pages = Object.values(palettes).map((palette) => palette['md-page']);
  expect(new Set(pages).size).toBe(pages.length);
});
