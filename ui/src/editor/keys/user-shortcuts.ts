import { Plugin } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import { acceleratorOf, DEFAULT_EDITOR_SHORTCUTS, isImeKeyEvent } from './accelerator';

export interface ShortcutSources {
  /** The user's table (accelerator → format id); absent: the editor's defaults apply. */
  shortcuts?: () => ReadonlyMap<string, string> | Record<string, string> | undefined;
  claimedShortcuts?: () => ReadonlySet<string> | readonly string[];
  isComposing(): boolean;
  /** Runs a format id ("link" included); true when it applied. */
  run(id: string, view: EditorView): boolean;
}

function lookup(table: ReadonlyMap<string, string> | Record<string, string>, key: string) {
  return table instanceof Map ? table.get(key) : (table as Record<string, string>)[key];
}

function claimed(set: ReadonlySet<string> | readonly string[] | undefined, key: string) {
  if (!set) return false;
  return set instanceof Set ? set.has(key) : (set as readonly string[]).includes(key);
}

/**
 * Format shortcuts. With a user table its entries run; the editor's default
 * keys are still swallowed so the platform does not act on them, unless an
 * application command has claimed them.
 */
export function userShortcuts(sources: ShortcutSources): Plugin {
  return new Plugin({
    props: {
      handleKeyDown(view, event) {
        if (event.defaultPrevented || sources.isComposing() || isImeKeyEvent(event)) return false;
        const accel = acceleratorOf(event);
        if (!accel) return false;
        const table = sources.shortcuts?.();
        const isClaimed = claimed(sources.claimedShortcuts?.(), accel);
        const id = table
          ? lookup(table, accel)
          : isClaimed
            ? undefined
            : DEFAULT_EDITOR_SHORTCUTS[accel];
        if (id && sources.run(id, view)) return true;
        if (accel in DEFAULT_EDITOR_SHORTCUTS && !isClaimed) {
          event.preventDefault();
          return true;
        }
        return false;
      },
    },
  });
}
