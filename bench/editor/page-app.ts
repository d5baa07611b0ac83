// Runs inside the application's page: drives the real application (its document manager, which
// tests reach as window.__zarvelShell) to split mode and through a save, and times the save's parts.
import type { Node as PMNode } from 'prosemirror-model';
import { benchText, type BenchCase } from './bench-texts';
import { afterPaint, frames } from './page-probes';

interface Shell {
  /** The rich editor's handle (a private field of the document manager, read for checks only). */
  rich?: { getDocument(): PMNode | null } | null;
  open(path: string): Promise<boolean>;
  setMode(mode: 'source' | 'mixed' | 'edit' | 'browse'): void;
  save(saveAs: boolean): Promise<boolean>;
  currentText(): string | null;
  getState(): {
    mode: string;
    sourceText: string | null;
    document: { path: string | null; dirty: boolean } | null;
  };
}

interface Host {
  write(path: string, content: string, expectedMtime?: number | null): Promise<{ size: number }>;
  authorizePath(path: string): Promise<unknown>;
  store?: { write(path: string, content: string): unknown };
}

const shell = () => (window as unknown as { __zarvelShell: Shell }).__zarvelShell;
const host = () => (window as unknown as { __zarvelHostAdapter: Host }).__zarvelHostAdapter;

/**
 * Checks once a frame, after its rendering (the block windowing updates in a frame callback of its
 * own, whose order with this one's is not known), until `check` gives something.
 */
async function until<T>(check: () => T | null | false, limitMs: number, what: string): Promise<T> {
  const deadline = performance.now() + limitMs;
  for (;;) {
    const value = check();
    if (value) return value;
    if (performance.now() > deadline) throw new Error(`timed out: ${what}`);
    await afterPaint();
  }
}

const richPane = () => document.querySelector<HTMLElement>('.md-rich-pane');
const richEditable = () => document.querySelector<HTMLElement>('.md-rich-pane .ProseMirror');

/** The browser fallback keeps documents in its own store: the body is generated into it here. */
export function writeToStore(path: string, which: BenchCase): number {
  const text = benchText(which);
  host().store!.write(path, text);
  return text.length;
}

export function open(path: string): Promise<boolean> {
  return shell().open(path);
}

/** Waits until the document at `path` shows its first paragraphs in the rich pane. */
export async function shown(path: string, limitMs: number): Promise<boolean> {
  await until(
    () => shell().getState().document?.path === path && richEditable()?.querySelector(':scope > p'),
    limitMs,
    'the document in the rich pane',
  );
  await frames(2);
  return true;
}

/** Split mode, as the mode menu sets it: the source editor beside the rich editor, kept in step. */
export async function enterSplit(limitMs: number): Promise<boolean> {
  shell().setMode('mixed');
  await until(
    () =>
      shell().getState().mode === 'mixed' &&
      document.querySelector('.md-source-pane .cm-content') &&
      richEditable(),
    limitMs,
    'split mode',
  );
  await frames(2);
  return true;
}

/**
 * The text node at a point of the page. The range WebKit answers with is live until collected, and
 * one left inside a block that later leaves the page slows every change to the editor's blocks: it
 * is moved out of the document's body before it is dropped.
 */
function textNodeAt(x: number, y: number): Text | null {
  const range = document.caretRangeFromPoint(x, y);
  const node = range?.startContainer ?? null;
  range?.setStart(document, 0);
  range?.collapse(true);
  return node?.nodeType === Node.TEXT_NODE ? (node as Text) : null;
}

/**
 * Scrolls the rich pane to the middle of the document and puts the caret into the text of a parsed
 * paragraph in view (paragraphs of a narrow pane are taller than it: any point inside one will do,
 * in a quote or a list too), found and placed in one step, since parts above it may still be parsed
 * and move it.
 */
export async function caretInMiddle(limitMs: number): Promise<boolean> {
  const pane = richPane()!;
  pane.scrollTop = (pane.scrollHeight - pane.clientHeight) / 2;
  await until(
    () => {
      const box = pane.getBoundingClientRect();
      for (let k = 2; k <= 8; k++) {
        const node = textNodeAt(box.left + box.width / 2, box.top + (box.height * k) / 10);
        if (!node) continue;
        const paragraph = node.parentElement?.closest('.md-rich-pane .ProseMirror p');
        if (!paragraph || paragraph.closest('.md-source-section')) continue;
        // Inside its text, never at the end of a paragraph, where a typed space would not count.
        const length = node.textContent?.length ?? 0;
        if (length < 10) continue;
        richEditable()!.focus({ preventScroll: true });
        window.getSelection()!.collapse(node, Math.floor(length / 2));
        return true;
      }
      return false;
    },
    limitMs,
    'a parsed paragraph in the middle',
  );
  await frames(3);
  return true;
}

/** Whether a block of the rich editor's document holds the typed keys. */
export function typedInRich(typed: string): boolean {
  const doc = shell().rich?.getDocument();
  let found = false;
  doc?.forEach((block) => {
    found ||= block.textContent.includes(typed);
  });
  return found;
}

/** How long after this call the source pane's text held the typed keys (NaN: not within the limit). */
export async function sourceHas(typed: string, limitMs: number): Promise<number> {
  const t0 = performance.now();
  try {
    await until(() => shell().getState().sourceText?.includes(typed), limitMs, 'the source pane');
    return performance.now() - t0;
  } catch {
    return Number.NaN;
  }
}

/**
 * The application's save of the edited document, timed whole and in parts: the text it writes
 * (made against the baseline), the host's write (through the bridge: the program writes the file
 * and syncs it to disk) and the rest (taking the written text as the new baseline).
 */
export async function save() {
  const s = shell();
  const h = host();
  const parts = { serialise: 0, write: 0 };
  const ownSerialise = s.currentText;
  const ownWrite = h.write;
  s.currentText = function (this: Shell) {
    const t0 = performance.now();
    try {
      return ownSerialise.call(this);
    } finally {
      parts.serialise += performance.now() - t0;
    }
  };
  h.write = async function (this: Host, ...args: Parameters<Host['write']>) {
    const t0 = performance.now();
    try {
      return await ownWrite.apply(this, args);
    } finally {
      parts.write += performance.now() - t0;
    }
  };
  let ok: boolean;
  const t0 = performance.now();
  try {
    ok = await s.save(false);
  } finally {
    // Both are methods of their classes: removing the timed stand-ins brings them back.
    delete (s as Partial<Shell>).currentText;
    delete (h as Partial<Host>).write;
  }
  if (s.currentText !== ownSerialise || h.write !== ownWrite)
    throw new Error('the timed stand-ins could not be removed');
  const total = performance.now() - t0;
  return {
    ok: ok && s.getState().document?.dirty === false,
    total,
    ...parts,
    rest: total - parts.serialise - parts.write,
  };
}

/** The host's write of the same body to another file, alone: the least any save of it costs. */
export async function hostWrite(path: string, which: BenchCase): Promise<number> {
  const text = benchText(which);
  await host().authorizePath(path);
  const t0 = performance.now();
  await host().write(path, text);
  return performance.now() - t0;
}
