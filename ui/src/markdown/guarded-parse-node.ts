// The guarded parse's worker as a Node worker thread, for tests and benchmarks outside a browser.
import { Worker } from 'node:worker_threads';
import { fromWire, type ParseWorker, type WireMessage } from './guarded-parse';

const script = new URL('./parse-worker-node.js', import.meta.url);

export function nodeParseWorker(): ParseWorker {
  const worker = new Worker(script);
  return {
    post: (body) => worker.postMessage({ body }),
    onMessage(handler, onFailure) {
      worker.on('message', (message: WireMessage) => handler(fromWire(message)));
      worker.once('error', (error) => onFailure(String(error)));
    },
    terminate: () => void worker.terminate(),
  };
}
