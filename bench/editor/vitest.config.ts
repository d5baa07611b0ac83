import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// The editor benchmark runs as one long "test" that only prints figures.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  test: {
    include: ['editor-bench.ts'],
    environment: 'node',
    pool: 'forks',
    testTimeout: 1_800_000,
    hookTimeout: 120_000,
  },
});
