import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// Every desktop test drives the real binary; they share one session bus, on
// which the program is single-instance, so files run one after another.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  test: {
    include: ['**/*.test.ts'],
    environment: 'node',
    testTimeout: 60000,
    hookTimeout: 60000,
    fileParallelism: false,
    maxWorkers: 1,
    pool: 'forks',
  },
});
