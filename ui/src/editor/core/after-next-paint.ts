// Work that must let the browser draw a frame first.

export interface PaintWait {
  cancel(): void;
}

/**
 * Runs `run` in the task after the next painted frame, or after `limitMs` when no frame comes (a
 * hidden page draws none). Where the browser has no idle callbacks (WebKit), work chained on timers
 * keeps it from drawing frames: one slice after each frame leaves the rest of the frame to it.
 */
export function afterNextPaint(run: () => void, limitMs: number): PaintWait {
  let frame = 0;
  let afterFrame: ReturnType<typeof setTimeout> | null = null;
  const cancel = () => {
    if (frame) cancelAnimationFrame(frame);
    if (afterFrame !== null) clearTimeout(afterFrame);
    clearTimeout(fallback);
  };
  const go = () => {
    cancel();
    run();
  };
  // The frame callback runs before the paint; the task after it, once the frame is painted.
  if (typeof requestAnimationFrame === 'function')
    frame = requestAnimationFrame(() => {
      frame = 0;
      afterFrame = setTimeout(go, 0);
    });
  const fallback = setTimeout(go, limitMs);
  return { cancel };
}
