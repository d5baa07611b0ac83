// Injected by the host before any page script runs, with the token of this
// document's load as the argument. It is the page's only way to reach the
// host: commands, shell services and events.
(function (token) {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.zarvel || window.__ZARVEL__) return;

  const listeners = new Map(); // event name -> Map(id -> callback)
  let nextId = 1;

  // Calls travel as JSON text made here, so a value the message channel
  // cannot carry (a function, a symbol, a cycle, nesting too deep to write)
  // rejects the call instead of leaving it unanswered. The host answers every
  // message with a JSON text: {ok, value} or {ok, error}.
  //
  // Long texts (a file's content) travel beside that JSON text instead: the
  // message is then [json, text, …] with the texts' argument names listed in
  // `attached`, and a reply may come back the same way. Writing megabytes
  // into JSON and reading them back was most of a large file's save.
  const ATTACH_CHARS = 65536;
  // A text that the channel's UTF-8 would not carry exactly (a lone
  // surrogate) or that C would cut short (a NUL) stays in the JSON text.
  const attachable = (value) =>
    typeof value === 'string' &&
    value.length >= ATTACH_CHARS &&
    !value.includes('\0') &&
    (typeof value.isWellFormed === 'function'
      ? value.isWellFormed()
      : !/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?:^|[^\uD800-\uDBFF])[\uDC00-\uDFFF]/.test(value));

  const withAttachments = (message) => {
    const args = message.args;
    if (!args || typeof args !== 'object' || Array.isArray(args)) return { message, texts: [] };
    const names = Object.keys(args).filter((key) => attachable(args[key]));
    if (!names.length) return { message, texts: [] };
    const kept = { ...args };
    for (const name of names) delete kept[name];
    return { message: { ...message, args: kept, attached: names }, texts: names.map((name) => args[name]) };
  };

  const readReply = (reply) => {
    if (!Array.isArray(reply)) return JSON.parse(reply);
    const parsed = JSON.parse(reply[0]);
    const names = parsed.attached || [];
    names.forEach((name, k) => {
      parsed.value[name] = reply[k + 1];
    });
    return parsed;
  };

  const call = (channel, message) => {
    let text;
    let texts;
    try {
      const prepared = withAttachments(message);
      texts = prepared.texts;
      text = JSON.stringify({ token, ...prepared.message });
    } catch (error) {
      return Promise.reject(`the call cannot be sent: ${error && error.message ? error.message : error}`);
    }
    if (typeof text !== 'string') return Promise.reject('the call cannot be sent: nothing to send');
    let sent;
    try {
      sent = handlers[channel].postMessage(texts.length ? [text, ...texts] : text);
    } catch (error) {
      return Promise.reject(`the call cannot be sent: ${error && error.message ? error.message : error}`);
    }
    return Promise.resolve(sent).then((reply) => {
      const parsed = readReply(reply);
      if (parsed.ok) return parsed.value;
      throw parsed.error;
    });
  };

  const emit = (name, payload) => {
    const forName = listeners.get(name);
    if (!forName) return;
    for (const callback of Array.from(forName.values())) {
      try {
        callback(payload);
      } catch (error) {
        console.error(error);
      }
    }
  };

  const bridge = {
    version: 1,
    invoke: (command, args) => call('zarvel', { command: String(command), args: args ?? {} }),
    shell: (operation, args) => call('zarvelShell', { operation: String(operation), args: args ?? {} }),
    listen(name, callback) {
      const id = nextId++;
      if (!listeners.has(name)) listeners.set(name, new Map());
      listeners.get(name).set(id, callback);
      return id;
    },
    unlisten(id) {
      for (const forName of listeners.values()) forName.delete(id);
    },
  };
  Object.defineProperty(bridge, '__emit', { value: emit });
  Object.defineProperty(window, '__ZARVEL__', { value: Object.freeze(bridge) });
})
