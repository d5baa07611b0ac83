// Runs inside the benchmark page: the sidebar's file tree over a folder of
// many entries, timed from choosing the folder to the painted first level,
// then scrolled frame by frame.
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { BrowserHostAdapter } from '../../ui/src/host-adapter/browser-adapter';
import { sortListing } from '../../ui/src/host-adapter/listing-order';
import type { DirEntry } from '../../ui/src/host-adapter/types';
import { translateIn } from '../../ui/src/settings/translate';
import { Sidebar } from '../../ui/src/sidebar/index';

function afterPaint(): Promise<number> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(null);
    }),
  );
}

function entries(count: number): DirEntry[] {
  const list: DirEntry[] = [];
  for (let i = 0; i < count; i++) {
    const name = `note-${String(i).padStart(5, '0')}.md`;
    list.push({ name, path: `/big/${name}`, isDir: false, hasMd: true });
  }
  return list;
}

const root = createRoot(document.getElementById('host')!);

function render(host: BrowserHostAdapter, folder: string | null) {
  flushSync(() =>
    root.render(
      createElement(Sidebar, {
        host,
        t: (key, values) => translateIn('en', key, values),
        describe: String,
        root: folder,
        activePath: null,
        hasDocument: false,
        outline: [],
        caretBlock: null,
        collapsedOutline: new Set<number>(),
        onToggleOutline() {},
        onRevealBlock() {},
        onOpen() {},
        onOpenAt() {},
        onOpenFolder() {},
        storage: null,
        initialPanel: 'files',
      }),
    ),
  );
}

/**
 * `sorted`: the listing also passes the desktop adapter's name collation, as
 * it does on its way from the host.
 */
async function open(count: number, sorted: boolean) {
  const listing = entries(count);
  const host = new BrowserHostAdapter(window, { storage: null });
  host.listDir = async () => (sorted ? sortListing(listing) : listing);
  render(host, null);
  await afterPaint();
  const start = performance.now();
  render(host, '/big');
  // The listing answers in a microtask; React commits its rows soon after.
  const inPage = await new Promise<number>((resolve) => {
    const check = () => {
      if (document.querySelector('.md-tree-rows .md-tree-row')) resolve(performance.now());
      else setTimeout(check, 0);
    };
    check();
  });
  const painted = await afterPaint();
  return {
    firstLevel: painted - start,
    inPage: inPage - start,
    drawnRows: document.querySelectorAll('.md-tree-row').length,
  };
}

/** Scrolls the panel by `step` pixels a frame and returns the frame intervals. */
async function scroll(frames: number, step: number) {
  const panel = document.querySelector('.md-sidebar-panel') as HTMLElement;
  const intervals: number[] = [];
  let last = await afterPaint();
  for (let i = 0; i < frames; i++) {
    panel.scrollTop += step;
    const now = await new Promise<number>((resolve) => requestAnimationFrame(resolve));
    intervals.push(now - last);
    last = now;
  }
  return intervals;
}

/** Frame intervals with nothing to do, the page's own rhythm. */
async function idle(frames: number) {
  const intervals: number[] = [];
  let last = await afterPaint();
  for (let i = 0; i < frames; i++) {
    const now = await new Promise<number>((resolve) => requestAnimationFrame(resolve));
    intervals.push(now - last);
    last = now;
  }
  return intervals;
}

(window as any).bench = { open, scroll, idle };
(window as any).benchReady = true;
