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
  const call = (channel, message) => {
    let text;
    try {
      text = JSON.stringify({ token, ...message });
    } catch (error) {
      return Promise.reject(`the call cannot be sent: ${error && error.message ? error.message : error}`);
    }
    if (typeof text !== 'string') return Promise.reject('the call cannot be sent: nothing to send');
    let sent;
    try {
      sent = handlers[channel].postMessage(text);
    } catch (error) {
      return Promise.reject(`the call cannot be sent: ${error && error.message ? error.message : error}`);
    }
    return Promise.resolve(sent).then((reply) => {
      const parsed = JSON.parse(reply);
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
