import { useEffect, useState } from 'react';
import { findHostBridge } from '../host-adapter/bridge';

/** Start screen: shows the product and any file handed over by the host. */
export function App() {
  const [opened, setOpened] = useState<string[]>([]);
  const bridge = findHostBridge();

  useEffect(() => {
    if (!bridge) return;
    let last: string | null = null;
    const id = bridge.listen('app://open-path', (payload) => {
      last = String(payload);
      setOpened((list) => [...list, String(payload)]);
    });
    bridge.invoke('take_pending_open').then((path) => {
      if (typeof path === 'string' && path !== last) setOpened((list) => [...list, path]);
    });
    return () => bridge.unlisten(id);
  }, [bridge]);

  return (
    <main className="md-start">
      <h1>Zarvel</h1>
      <p data-testid="environment">{bridge ? 'desktop' : 'browser'}</p>
      <ul data-testid="opened">
        {opened.map((path, index) => (
          <li key={index}>{path}</li>
        ))}
      </ul>
    </main>
  );
}
