import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// Not a test suite: runs the desktop screenshot script with the desktop harness (TypeScript).
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  test: {
    include: ['desktop.shots.ts', 'preferences.shots.ts'],
    environment: 'node',
    testTimeout: 120000,
    hookTimeout: 120000,
    fileParallelism: false,
  },
});
