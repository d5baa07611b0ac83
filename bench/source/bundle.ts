// Builds the benchmark page as one classic script, for running it inside the
// real program's window (whose pages only load scripts the program ships).
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

const here = fileURLToPath(new URL('.', import.meta.url));

export async function pageBundle(): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), 'zarvel-source-bench-'));
  try {
    await build({
      configFile: false,
      logLevel: 'error',
      build: {
        outDir,
        emptyOutDir: true,
        minify: true,
        lib: {
          entry: join(here, 'page.ts'),
          formats: ['iife'],
          name: 'zarvelSourceBench',
          fileName: () => 'page.js',
        },
      },
    });
    return readFileSync(join(outDir, 'page.js'), 'utf8');
  } finally {
    rmSync(outDir, { recursive: true, force: true });
  }
}
