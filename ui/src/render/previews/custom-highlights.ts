/**
 * Code colours without extra DOM: each code block owns a slot of ranges,
 * and the page-wide highlight "md-hl-" + kind is rebuilt from all slots.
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

const slots = new Map<string, Map<HighlightKind, Range[]>>();
let counter = 0;

/** A new slot name for one code block. */
export function newHighlightSlot(): string {
  counter += 1;
  return `code-${counter}`;
}

/** Puts `tokens` over the text nodes of `pre` into `slot`; an empty list clears it. */
export function setSlotTokens(slot: string, pre: HTMLElement, tokens: readonly HighlightToken[]) {
  const before = slots.get(slot);
  const byKind = new Map<HighlightKind, Range[]>();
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
      const range = pre.ownerDocument.createRange();
      range.setStart(start[0], start[1]);
      range.setEnd(end[0], end[1]);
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
  const Ctor = (globalThis as unknown as { Highlight: new (...r: Range[]) => unknown }).Highlight;
  for (const kind of kinds) {
    const ranges = [...slots.values()].flatMap((s) => s.get(kind) ?? []);
    if (ranges.length) reg.set(`md-hl-${kind}`, new Ctor(...ranges));
    else reg.delete(`md-hl-${kind}`);
  }
}
