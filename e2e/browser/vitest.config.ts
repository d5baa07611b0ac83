import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// Browser suites drive Debian's Chromium against pages served on 127.0.0.1.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  test: {
    include: ['**/*.test.ts'],
    environment: 'node',
    testTimeout: 60000,
    hookTimeout: 120000,
    fileParallelism: true,
    maxWorkers: 4,
  },
});
