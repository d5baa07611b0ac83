// Mounts the sidebar against the browser adapter, beside a minimal document
// view that opens files and marks the line a search hit lands on.
import { createElement, createRef, useEffect, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { BrowserHostAdapter } from '../../../ui/src/host-adapter/browser-adapter';
import { describe } from '../../../ui/src/host-adapter/describe';
import { Sidebar, type OutlineItem, type SidebarHandle } from '../../../ui/src/sidebar/index';
import { translateIn } from '../../../ui/src/settings/translate';
import type { Locale } from '../../../ui/src/settings/messages';

const FS_KEY = 'zarvel.browser-fs.v1';
let root: Root | null = null;
export const sidebar = createRef<SidebarHandle | null>();
export const calls = { listDir: 0, searchDir: 0, searchContent: [] as unknown[][] };

/** The document's headings, one top-level block per line for this fixture. */
function outlineOf(text: string): OutlineItem[] {
  return text.split('\n').flatMap((line, blockIndex) => {
    const heading = /^(#{1,6})\s+(.*)$/.exec(line);
    return heading ? [{ level: heading[1].length, text: heading[2], blockIndex }] : [];
  });
}

function Fixture({ host, locale }: { host: BrowserHostAdapter; locale: Locale }) {
  const [folder, setFolder] = useState<string | null>(null);
  const [doc, setDoc] = useState<{ path: string; text: string } | null>(null);
  const [landed, setLanded] = useState<number | null>(null);
  const [collapsed, setCollapsed] = useState<ReadonlySet<number>>(new Set());
  const t = (key: string, values?: Record<string, unknown>) => translateIn(locale, key, values);

  const open = async (path: string) => {
    const { content } = await host.read(path);
    setDoc({ path, text: content });
    setCollapsed(new Set());
    return content;
  };
  useEffect(() => {
    if (landed === null) return;
    document.querySelector(`[data-doc-line="${landed}"]`)?.scrollIntoView({ block: 'center' });
  }, [landed, doc]);

  return createElement(
    'div',
    { className: 'fixture' },
    createElement(Sidebar, {
      ref: sidebar,
      host,
      t,
      describe: (failure: unknown) => describe(failure, locale),
      root: folder,
      activePath: doc?.path ?? null,
      hasDocument: doc !== null,
      outline: doc ? outlineOf(doc.text) : [],
      caretBlock: landed === null ? null : landed - 1,
      collapsedOutline: collapsed,
      onToggleOutline: (block: number) =>
        setCollapsed((set) => {
          const next = new Set(set);
          if (!next.delete(block)) next.add(block);
          return next;
        }),
      onRevealBlock: (block: number) => setLanded(block + 1),
      onOpen: (path: string) => {
        setLanded(null);
        void open(path);
      },
      onOpenAt: (path: string, line: number) => {
        void open(path).then(() => setLanded(line));
      },
      onOpenFolder: () => {
        void host.pickFolder().then((picked) => {
          if (picked === null) return;
          setFolder(picked);
          sidebar.current?.showPanel('files', true);
        });
      },
    }),
    createElement(
      'pre',
      { className: 'doc', 'data-path': doc?.path ?? '' },
      (doc?.text.split('\n') ?? []).map((line, index) =>
        createElement(
          'div',
          {
            key: index,
            'data-doc-line': index + 1,
            className: landed === index + 1 ? 'md-landed' : undefined,
          },
          line || ' ',
        ),
      ),
    ),
  );
}

/** Seeds the browser store with the files and mounts the fixture. */
export function mount(files: Record<string, string>, locale: Locale = 'en'): void {
  const stored: Record<string, { content: string; mtime: number; size: number }> = {};
  for (const [path, content] of Object.entries(files)) {
    stored[path] = { content, mtime: 1, size: content.length };
  }
  localStorage.setItem(FS_KEY, JSON.stringify(stored));
  const host = new BrowserHostAdapter(window);
  const listDir = host.listDir.bind(host);
  host.listDir = (path) => (calls.listDir++, listDir(path));
  const searchDir = host.searchDir.bind(host);
  host.searchDir = (path, mdOnly) => (calls.searchDir++, searchDir(path, mdOnly));
  const searchContent = host.searchContent.bind(host);
  host.searchContent = (...args) => (calls.searchContent.push(args), searchContent(...args));
  root ??= createRoot(document.getElementById('host')!);
  flushSync(() => root!.render(createElement(Fixture, { host, locale })));
}
