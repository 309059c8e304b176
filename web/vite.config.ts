// Build settings for the browser client: a relative base so the game serves it from any path.
import { defineConfig } from 'vite';

export default defineConfig({
  base: './',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    chunkSizeWarningLimit: 1200,
  },
  server: {
    proxy: {
      '/events': 'http://127.0.0.1:8080',
      '/input': 'http://127.0.0.1:8080',
    },
  },
});
