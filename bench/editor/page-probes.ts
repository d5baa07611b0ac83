// Timing probes of the benchmark page, the same in both engines: paint, keystrokes, long tasks and
// the page's responsiveness.

/** Resolves after the next frame has been painted, with the time it was. */
export function afterPaint(): Promise<number> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(null);
    }),
  );
}

export const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));

export async function frames(count: number): Promise<void> {
  for (let i = 0; i < count; i++) await nextFrame();
}

/** Whether the engine reports long tasks (Chromium does; WebKit has no such entries). */
export function longTasksSupported(): boolean {
  return (
    typeof PerformanceObserver !== 'undefined' &&
    (PerformanceObserver.supportedEntryTypes ?? []).includes('longtask')
  );
}

/**
 * The page's longest stretch without handling anything else, from `start()` to `stop()`: the longest
 * reported long task where the engine has them (they cost the page nothing to watch), else the
 * largest gap between two animation frames. The frame heartbeat asks for a frame every 16 ms,
 * which leaves only the short idle periods between frames to background work.
 */
export class Responsiveness {
  readonly method: 'longtask' | 'frames' = longTasksSupported() ? 'longtask' : 'frames';
  private observer: PerformanceObserver | null = null;
  private longest = 0;
  private last = 0;
  private running = false;

  start(): void {
    this.running = true;
    if (this.method === 'longtask') {
      this.observer = new PerformanceObserver((list) => this.take(list.getEntries()));
      this.observer.observe({ type: 'longtask', buffered: false });
      return;
    }
    const beat = (now: number) => {
      if (!this.running) return;
      if (this.last) this.longest = Math.max(this.longest, now - this.last);
      this.last = now;
      requestAnimationFrame(beat);
    };
    requestAnimationFrame(beat);
  }

  private take(entries: PerformanceEntryList): void {
    for (const entry of entries) this.longest = Math.max(this.longest, entry.duration);
  }

  /** Ends the watch: the longest task (0 when none passed 50 ms) or the largest gap between frames. */
  stop(): { longestTask: number; method: 'longtask' | 'frames' } {
    this.running = false;
    if (this.observer) {
      this.take(this.observer.takeRecords());
      this.observer.disconnect();
    } else if (this.last) {
      this.longest = Math.max(this.longest, performance.now() - this.last);
    }
    return { longestTask: this.longest, method: this.method };
  }
}

export interface KeySample {
  /** From key-down to the paint of the frame that shows the key. */
  toPaint: number;
  /** From key-down to the end of the work the key caused, layout included. */
  toWork: number;
}

/**
 * Every key pressed in the page, timed from its key-down (seen first, in the capture phase of the
 * window) to the paint that shows it and to the end of its work, measured in a task queued behind
 * the key's own.
 */
export class KeyTimer {
  private samples: KeySample[] = [];
  private waiters: (() => void)[] = [];

  install(): void {
    window.addEventListener('keydown', () => this.time(), true);
  }

  private time(): void {
    const t0 = performance.now();
    const sample = { toPaint: 0, toWork: 0 };
    setTimeout(() => {
      void document.body.offsetHeight;
      sample.toWork = performance.now() - t0;
    }, 0);
    void afterPaint().then((t) => {
      sample.toPaint = t - t0;
      this.samples.push(sample);
      for (const wake of this.waiters.splice(0)) wake();
    });
  }

  take(): KeySample[] {
    return this.samples.splice(0);
  }

  /** Resolves true once `count` keys have painted, false after `limitMs`. */
  waitFor(count: number, limitMs: number): Promise<boolean> {
    return new Promise((resolve) => {
      const timer = setTimeout(() => resolve(false), limitMs);
      const check = () => {
        if (this.samples.length >= count) {
          clearTimeout(timer);
          resolve(true);
        } else this.waiters.push(check);
      };
      check();
    });
  }
}
