import { existsSync, readFileSync } from 'node:fs';
import type { Session } from './harness';
import { windowWithTitle } from './shell-close-request';
import { windowOrigin } from './shell-drag-source';

// The native menu as the host installed it, read from the snapshot file named by
// ZARVEL_TEST_MENU_SNAPSHOT (the labels, marks and accelerators of its real widgets), and the
// ways a test reaches the real window.

export interface ShownItem {
  id: string;
  label: string;
  checked?: boolean;
  accelerator?: string;
  enabled?: boolean;
  children?: ShownItem[];
}

export function shownMenu(snapshot: string): ShownItem[] {
  return existsSync(snapshot) ? JSON.parse(readFileSync(snapshot, 'utf8')) : [];
}

export function findItem(items: ShownItem[], id: string): ShownItem | undefined {
  for (const item of items) {
    if (item.id === id) return item;
    const below = item.children && findItem(item.children, id);
    if (below) return below;
  }
  return undefined;
}

/** Polls the installed menu until `accept` holds: rebuilds run on the main loop after the answer. */
export async function menuWhere(
  snapshot: string,
  accept: (items: ShownItem[]) => boolean,
): Promise<ShownItem[]> {
  let items: ShownItem[] = [];
  for (let attempt = 0; attempt < 400; attempt++) {
    items = shownMenu(snapshot);
    if (items.length && accept(items)) return items;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error(`the menu never matched: ${JSON.stringify(items)}`);
}

/** Sends a menu id to the page the way the host delivers a chosen item. */
export function chooseInMenu(session: Session, id: string): Promise<unknown> {
  return session.execute('window.__ZARVEL__.__emit("app://menu", arguments[0])', id);
}

/** A point inside the real window on the screen, found through a title set for the purpose. */
export async function windowPoint(session: Session): Promise<{ x: number; y: number }> {
  const title = `Zarvel ${Date.now()}`;
  await session.evaluate('await window.__zarvelHostAdapter.setTitle(args[0]);', title);
  let id: string | null = null;
  for (let attempt = 0; attempt < 200 && !id; attempt++) {
    id = await windowWithTitle(title);
    if (!id) await new Promise((resolve) => setTimeout(resolve, 25));
  }
  if (!id) throw new Error('the window never showed its title');
  const origin = await windowOrigin(id);
  return { x: origin.x + 600, y: origin.y + 400 };
}
