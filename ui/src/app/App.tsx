import { useEffect, useState } from 'react';
import { holdSubscription, hostAdapter, type PageRestart } from '../host-adapter';
import { translate } from '../settings/translate';

/** Start screen: shows the product and any file handed over by the host. */
export function App() {
  const [opened, setOpened] = useState<string[]>([]);
  const [restart, setRestart] = useState<PageRestart | null>(null);
  const host = hostAdapter();

  useEffect(() => {
    host.takePageRestart().then(
      (restart) => {
        if (!restart) return;
        // For whoever reads the program's output: the window did not just blink.
        console.info(
          `zarvel: the page was loaded again after its web process ended (${restart.reason})`,
        );
        setRestart(restart);
      },
      () => undefined,
    );
  }, [host]);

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
      {restart && (
        <p role="alert" data-testid="page-restarted">
          {translate(restart.reason === 'memory' ? 'app.pageRestartedMemory' : 'app.pageRestarted')}
        </p>
      )}
      <p data-testid="environment">{host.environment}</p>
      <ul data-testid="opened">
        {opened.map((path, index) => (
          <li key={index}>{path}</li>
        ))}
      </ul>
    </main>
  );
}
