// The size of a WebKit page's JavaScript heap, read from the collector's own log (JSC_logGC=basic
// in the web process's environment): the page offers no figure of its own. Every collection logs
// the heap it ran in and that heap's size as it started (and, on the same line, as it ended).
// The page's workers have heaps of their own and log to the same stream, at times in the middle
// of another's line.

const START = /\[GC<(0x[0-9a-f]+)>: START \S+ (\d+)kb/g;
const WHOLE = /^\[GC<(0x[0-9a-f]+)>: START \S+ \d+kb [^[]*=> (\d+)kb, p=[^[]*$/;

export class GcLog {
  /** Each heap's latest size in bytes. */
  private readonly heaps = new Map<string, number>();
  /** The largest any heap was since the figure was last read. */
  private highest = 0;

  /** Takes one line of the log; false for lines that are not the collector's. */
  take(line: string): boolean {
    if (!line.includes('GC')) return false;
    for (const [, heap, kb] of line.matchAll(START)) {
      const bytes = Number(kb) * 1024;
      this.heaps.set(heap, bytes);
      this.highest = Math.max(this.highest, bytes);
    }
    // The size after the collection, where the line is the collection's own alone.
    const whole = WHOLE.exec(line);
    if (whole) this.heaps.set(whole[1], Number(whole[2]) * 1024);
    return true;
  }

  /** The largest heap, at its largest since the last call (the largest now if none collected):
   *  the page's own, which holds its documents, is far larger than any worker's. */
  takeHighest(): number {
    const highest = Math.max(this.highest, ...this.heaps.values(), 0);
    this.highest = 0;
    return highest;
  }

  /** Forgets the heaps seen so far (those of an ended session's page). */
  reset(): void {
    this.heaps.clear();
    this.highest = 0;
  }
}
