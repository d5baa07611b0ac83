/**
 * Code colours without extra DOM: each code block owns a slot of ranges,
 * and the page-wide highlight "md-hl-" + kind is rebuilt from all slots.
 *
 * The ranges are static. A live range stays registered with the document
 * until it is collected, and when the block it lies in leaves the page its
 * ends move up to the editor's root: from then on every block added to or
 * removed from the root makes the engine recount the position of each such
 * range among thousands of siblings. WebKit spent most of a second that way
 * after a jump into a long document. A block's tokens are redone after every
 * change of its text, so nothing needs the ranges to follow edits.
 */
import type { HighlightKind, HighlightToken } from './highlight';

interface HighlightRegistryLike {
  set(name: string, value: unknown): void;
  delete(name: string): void;
}

function registry(): HighlightRegistryLike | null {
  const css = (globalThis as { CSS?: { highlights?: HighlightRegistryLike } }).CSS;
  const ctor = (globalThis as { Highlight?: unknown }).Highlight;
  return css?.highlights && typeof ctor === 'function' ? css.highlights : null;
}

/** True when the browser has the CSS custom highlight facility. */
export function hasCustomHighlights(): boolean {
  return registry() !== null;
}

const slots = new Map<string, Map<HighlightKind, StaticRange[]>>();
let counter = 0;

/** A new slot name for one code block. */
export function newHighlightSlot(): string {
  counter += 1;
  return `code-${counter}`;
}

/** Puts `tokens` over the text nodes of `pre` into `slot`; an empty list clears it. */
export function setSlotTokens(slot: string, pre: HTMLElement, tokens: readonly HighlightToken[]) {
  const before = slots.get(slot);
  const byKind = new Map<HighlightKind, StaticRange[]>();
  if (tokens.length) {
    const texts: { node: Text; start: number }[] = [];
    const walker = pre.ownerDocument.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
    let offset = 0;
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      texts.push({ node: n as Text, start: offset });
      offset += (n as Text).data.length;
    }
    const locate = (at: number): [Text, number] | null => {
      for (let i = texts.length - 1; i >= 0; i--) {
        if (texts[i].start <= at) return [texts[i].node, at - texts[i].start];
      }
      return null;
    };
    for (const token of tokens) {
      const start = locate(token.from);
      const end = locate(token.to);
      if (!start || !end || end[1] > end[0].data.length) continue;
      const range = new StaticRange({
        startContainer: start[0],
        startOffset: start[1],
        endContainer: end[0],
        endOffset: end[1],
      });
      byKind.set(token.kind, [...(byKind.get(token.kind) ?? []), range]);
    }
  }
  if (byKind.size) slots.set(slot, byKind);
  else slots.delete(slot);
  rebuild(new Set([...(before?.keys() ?? []), ...byKind.keys()]));
}

export function clearSlot(slot: string): void {
  const before = slots.get(slot);
  if (!before) return;
  slots.delete(slot);
  rebuild(new Set(before.keys()));
}

function rebuild(kinds: Set<HighlightKind>): void {
  const reg = registry();
  if (!reg) return;
  const Ctor = (globalThis as unknown as { Highlight: new (...r: StaticRange[]) => unknown })
    .Highlight;
  for (const kind of kinds) {
    const ranges = [...slots.values()].flatMap((s) => s.get(kind) ?? []);
    if (ranges.length) reg.set(`md-hl-${kind}`, new Ctor(...ranges));
    else reg.delete(`md-hl-${kind}`);
  }
}
