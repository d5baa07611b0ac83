// The workspace folder: what the sidebar's file tree lists and its content search scans.
import type { OutlineEntry } from './caret-facts';

/** What the shell asks of the sidebar: show a panel, and for a search also focus its query. */
export interface SidebarRequest {
  panel: 'files' | 'search';
  focus: boolean;
  serial: number;
}

export interface WorkspaceState {
  /** The workspace folder, or null before one is chosen. */
  workspaceRoot: string | null;
  /** The active document's top-level headings and the block holding the caret. */
  outline: OutlineEntry[];
  caretBlock: number | null;
  /** Outline headings folded away by block index; emptied for every other document. */
  collapsedOutline: ReadonlySet<number>;
  sidebarRequest: SidebarRequest | null;
  /** The user has chosen a sidebar panel (a tab, a folder opened, a search asked for). */
  panelChosen: boolean;
}

export const INITIAL_WORKSPACE: WorkspaceState = {
  workspaceRoot: null,
  outline: [],
  caretBlock: null,
  collapsedOutline: new Set(),
  sidebarRequest: null,
  panelChosen: false,
};

function withoutLongPrefix(path: string): string {
  return path.startsWith('\\\\?\\') ? path.slice(4) : path;
}

/**
 * A plain, case-sensitive text test: the path starts with the root (without its trailing
 * separators) followed by a separator.
 */
export function isInsideRoot(path: string, root: string): boolean {
  const base = withoutLongPrefix(root).replace(/[\\/]+$/, '');
  const own = withoutLongPrefix(path);
  return own.startsWith(base) && /[\\/]/.test(own.charAt(base.length)) && base !== '';
}

/** How many frames a caller waits for a document or an editor before giving up. */
export const SETTLE_FRAMES = 30;
