// Node worker-thread side of the guarded parse (tests, benchmarks): same protocol as parse.worker.ts.
import { parentPort } from 'node:worker_threads';
import { parseSyntaxTree } from './syntax.js';

parentPort.on('message', ({ body }) => {
  try {
    parentPort.postMessage({ ok: true, json: JSON.stringify(parseSyntaxTree(body)) });
  } catch (error) {
    parentPort.postMessage({ ok: false, message: String(error) });
  }
});

parentPort.postMessage({ ready: true });
