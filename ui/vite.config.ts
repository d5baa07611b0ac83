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
  // The editor packages are bundled for the dev server in one go at start:
  // found one by one as pages import them, they would be bundled again and
  // a page could hold two copies of the editor state and view classes.
  optimizeDeps: {
    include: [
      '@codemirror/autocomplete',
      '@codemirror/commands',
      '@codemirror/lang-markdown',
      '@codemirror/language',
      '@codemirror/search',
      '@codemirror/state',
      '@codemirror/view',
      '@lezer/highlight',
      '@lezer/markdown',
      // The rendering engines load lazily in the page, and so would be found late.
      'echarts',
      'flowchart.js',
      'json5',
      'katex',
      'lowlight',
      'mermaid',
    ],
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
    environment: 'node',
    testTimeout: 30000,
  },
});
