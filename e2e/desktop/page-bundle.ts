// Builds a page module as one classic script, for running it inside the
// real program's window, whose pages load only the scripts the program ships:
// a driven session injects the script through WebDriver instead.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';

export async function pageBundle(entry: string): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), 'zarvel-page-bundle-'));
  try {
    await build({
      configFile: false,
      logLevel: 'error',
      // As an application build does: dependencies pick their production code by this.
      define: { 'process.env.NODE_ENV': JSON.stringify('production') },
      build: {
        outDir,
        emptyOutDir: true,
        minify: true,
        lib: { entry, formats: ['iife'], name: 'zarvelPageBundle', fileName: () => 'page.js' },
      },
    });
    return readFileSync(join(outDir, 'page.js'), 'utf8');
  } finally {
    rmSync(outDir, { recursive: true, force: true });
  }
}

/** A text typed key by key, as WebDriver key actions. */
export function keyActions(text: string): { type: 'key'; id: string; actions: object[] }[] {
  const actions: object[] = [];
  for (const key of text)
    actions.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
  return [{ type: 'key', id: 'keyboard', actions }];
}

/** The WebDriver key value of Enter. */
export const ENTER = '\uE007';
