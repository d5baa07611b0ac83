import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The build is embedded in the host executable and served from its own scheme,
// so every asset address is relative.
export default defineConfig({
  base: './',
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    chunkSizeWarningLimit: 4096,
  },
  worker: { format: 'es' },
  // The dev server (browser tests, benchmarks) pre-bundles these up front: found
  // later, on a lazy import, they would be re-bundled under a page that already
  // holds the first copy, and CodeMirror refuses two copies of its state module.
  optimizeDeps: {
    include: [
      '@codemirror/state',
      '@codemirror/view',
      '@codemirror/language',
      '@codemirror/commands',
      '@codemirror/autocomplete',
      '@codemirror/search',
      '@codemirror/lang-markdown',
      '@lezer/highlight',
      '@lezer/markdown',
      'katex',
      'lowlight',
      'mermaid',
      'echarts',
      'json5',
      'flowchart.js',
    ],
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
    environment: 'node',
    testTimeout: 30000,
  },
});
