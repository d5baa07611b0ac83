import type { Root } from 'mdast';
import type { Node as PMNode } from 'prosemirror-model';
import { ReplaceStep } from 'prosemirror-transform';
import { ReplaceBlocksStep } from './replace-blocks-step';
import type { Transaction } from 'prosemirror-state';
import { isPendingSection, type ExpandedSection } from '../../markdown/index';

/** One source placeholder of the document that is still to be parsed. */
export interface PendingEntry {
  node: PMNode;
  /** Its position in the document the index was last brought up to. */
  pos: number;
  /** Waiting for a parse; being parsed (in a worker); its syntax tree is here; its blocks are made
   *  and wait to be put in place. */
  state: 'waiting' | 'parsing' | 'parsed' | 'finished';
  tree: Root | null;
  finished: ExpandedSection | null;
  /** When it was first seen in the viewport while still waiting (for parsing it on the page). */
  seenAt: number | null;
  /** False once it left the index (its node left the document, or it was put in place). */
  indexed: boolean;
}

/**
 * The pending placeholders of a document in document order, with their positions kept up to date
 * through each transaction, so that finding the ones nearest a place never walks the whole document.
 * Only steps that could bring placeholders back (undo, a whole-text replacement) or that copy nodes
 * without replacing them (marks over a range) make it walk the document once more.
 */
export class PendingSections {
  private entries: PendingEntry[] = [];
  private doc: PMNode;
  private stale = false;
  private counts = { waiting: 0, parsing: 0, parsed: 0, finished: 0 };

  constructor(doc: PMNode) {
    this.doc = doc;
    this.rebuild(doc);
  }

  get size(): number {
    return this.entries.length;
  }

  count(state: PendingEntry['state']): number {
    return this.counts[state];
  }

  /** The entries in document order. */
  all(): readonly PendingEntry[] {
    return this.entries;
  }

  /** The entries in `state`, in document order. */
  inState(state: PendingEntry['state']): PendingEntry[] {
    return this.counts[state] === 0 ? [] : this.entries.filter((e) => e.state === state);
  }

  /** Whether a change may have brought placeholders the index does not know of yet. */
  get needsSync(): boolean {
    return this.stale;
  }

  /** Makes the index describe `doc` (the editor's current document). */
  sync(doc: PMNode): void {
    if (doc !== this.doc || this.stale) this.rebuild(doc);
  }

  /** Follows a transaction applied to the indexed document. */
  map(tr: Transaction): void {
    if (!tr.docChanged || this.stale || tr.before !== this.doc) {
      if (tr.docChanged) this.stale = true;
      return;
    }
    for (let i = 0; i < tr.steps.length && !this.stale; i++) {
      const step = tr.steps[i];
      const runs =
        step instanceof ReplaceStep
          ? [{ from: step.from, to: step.to, content: step.slice.content }]
          : step instanceof ReplaceBlocksStep
            ? step.runs
            : null;
      if (!runs) {
        this.stale = true;
        break;
      }
      for (const run of runs) {
        for (let k = 0; k < run.content.childCount; k++) {
          if (isPendingSection(run.content.child(k))) this.stale = true;
        }
      }
      const stepMap = step.getMap();
      let write = 0;
      let r = 0;
      for (const entry of this.entries) {
        const end = entry.pos + entry.node.nodeSize;
        // Runs are in order and apart: only the first one that ends after the entry's start can
        // reach into it. Any change inside a placeholder makes a new node of it, no longer pending.
        while (r < runs.length && runs[r].to <= entry.pos) r++;
        if (r < runs.length && runs[r].from < end && runs[r].to > entry.pos) {
          this.drop(entry);
          continue;
        }
        entry.pos = stepMap.map(entry.pos, 1);
        this.entries[write++] = entry;
      }
      this.entries.length = write;
    }
    this.doc = tr.doc;
  }

  /** Sets the state of an entry, with what it holds in that state. */
  mark(
    entry: PendingEntry,
    state: PendingEntry['state'],
    held: { tree?: Root; finished?: ExpandedSection } = {},
  ): void {
    if (entry.indexed) {
      this.counts[entry.state]--;
      this.counts[state]++;
    }
    entry.state = state;
    entry.tree = held.tree ?? null;
    entry.finished = held.finished ?? null;
  }

  /** Takes an entry out of the index (it was put in place, or it stays source text). */
  remove(entry: PendingEntry): void {
    const index = this.entries.indexOf(entry);
    if (index >= 0) this.entries.splice(index, 1);
    this.drop(entry);
  }

  /** The entry in `state` nearest to `pos` (one that holds `pos` first) and not in `skip`, or null. */
  nearest(
    pos: number,
    state: PendingEntry['state'],
    skip?: ReadonlySet<PendingEntry>,
  ): PendingEntry | null {
    if (this.counts[state] === 0) return null;
    const entries = this.entries;
    // The first entry that ends after pos.
    let lo = 0;
    let hi = entries.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (entries[mid].pos + entries[mid].node.nodeSize <= pos) lo = mid + 1;
      else hi = mid;
    }
    let after = lo;
    let before = lo - 1;
    while (after < entries.length || before >= 0) {
      const a = after < entries.length ? entries[after] : null;
      const b = before >= 0 ? entries[before] : null;
      const da = a ? Math.max(0, a.pos - pos) : Infinity;
      const db = b ? pos - (b.pos + b.node.nodeSize) : Infinity;
      if (da <= db) {
        if (a!.state === state && !skip?.has(a!)) return a;
        after++;
      } else {
        if (b!.state === state && !skip?.has(b!)) return b;
        before--;
      }
    }
    return null;
  }

  /** Entries that overlap `from`…`to`, in document order. */
  overlapping(from: number, to: number): PendingEntry[] {
    const entries = this.entries;
    let lo = 0;
    let hi = entries.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (entries[mid].pos + entries[mid].node.nodeSize <= from) lo = mid + 1;
      else hi = mid;
    }
    const out: PendingEntry[] = [];
    for (let k = lo; k < entries.length && entries[k].pos < to; k++) out.push(entries[k]);
    return out;
  }

  private drop(entry: PendingEntry): void {
    if (!entry.indexed) return;
    entry.indexed = false;
    this.counts[entry.state]--;
  }

  private rebuild(doc: PMNode): void {
    const known = new Map<PMNode, PendingEntry>();
    for (const entry of this.entries) known.set(entry.node, entry);
    const entries: PendingEntry[] = [];
    const counts = { waiting: 0, parsing: 0, parsed: 0, finished: 0 };
    const seen = new Set<PMNode>();
    doc.forEach((node, pos) => {
      // A node held twice (a block dragged back as it was) is parsed once, where it is first.
      if (!isPendingSection(node) || seen.has(node)) return;
      seen.add(node);
      const entry: PendingEntry = known.get(node) ?? {
        node,
        pos,
        state: 'waiting',
        tree: null,
        finished: null,
        seenAt: null,
        indexed: true,
      };
      entry.pos = pos;
      entry.indexed = true;
      counts[entry.state]++;
      entries.push(entry);
    });
    for (const [node, entry] of known) if (!seen.has(node)) entry.indexed = false;
    this.entries = entries;
    this.counts = counts;
    this.doc = doc;
    this.stale = false;
  }
}
