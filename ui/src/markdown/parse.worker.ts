// Worker side of the guarded parse: the libraries' parse, which can take very long on hostile input,
// runs here so that the page can give up on it by ending the worker.
import './worker-document-shim';
import { parseSyntaxTree } from './syntax.js';

self.onmessage = (event: MessageEvent<{ body: string }>) => {
  try {
    self.postMessage({ ok: true, json: JSON.stringify(parseSyntaxTree(event.data.body)) });
  } catch (error) {
    self.postMessage({ ok: false, message: String(error) });
  }
};

self.postMessage({ ready: true });
