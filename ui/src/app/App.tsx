import { useEffect, useState } from 'react';
import { holdSubscription, hostAdapter } from '../host-adapter';

/** Start screen: shows the product and any file handed over by the host. */
export function App() {
  const [opened, setOpened] = useState<string[]>([]);
  const host = hostAdapter();

  useEffect(() => {
    let last: string | null = null;
    let active = true;
    const stop = holdSubscription(
      async (deliver: (path: string) => void) => {
        const unsubscribe = await host.onFileOpenedFromOutside(deliver);
        // Only once the subscription is in place may the pending path be taken.
        host.takePendingOpen().then((path) => {
          if (active && path !== null && path !== last) setOpened((list) => [...list, path]);
        });
        return unsubscribe;
      },
      (path: string) => {
        last = path;
        setOpened((list) => [...list, path]);
      },
    );
    return () => {
      active = false;
      stop();
    };
  }, [host]);

  return (
    <main className="md-start">
      <h1>Zarvel</h1>
      <p data-testid="environment">{host.environment}</p>
      <ul data-testid="opened">
        {opened.map((path, index) => (
          <li key={index}>{path}</li>
        ))}
      </ul>
    </main>
  );
}
