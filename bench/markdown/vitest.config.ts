import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// The Markdown engine benchmark runs as one long "test" that only prints figures.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  test: {
    include: ['markdown-bench.ts'],
    environment: 'node',
    pool: 'forks',
    execArgv: ['--max-old-space-size=16384', '--expose-gc'],
    testTimeout: 1_800_000,
    hookTimeout: 60_000,
  },
});
