import { useLayoutEffect, useRef, useState, type ReactElement } from 'react';

/** Every row is this tall, so a long folder or outline can be drawn a window at a time. */
export const ROW_HEIGHT = 22;
/** Lists this short are drawn whole. */
const WINDOWING_FROM = 200;
/** Rows drawn above and below the visible part, so fast scrolling shows no gap. */
const OVERSCAN = 20;

function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return node;
  }
  return null;
}

/**
 * Draws the rows of a list, and of a long one only those near the scrolled
 * view, with spacers standing in for the rest.
 */
export function VirtualRows({
  count,
  render,
  className,
  label,
  role = 'tree',
}: {
  count: number;
  render(index: number): ReactElement;
  className: string;
  label: string;
  role?: 'tree' | 'list';
}) {
  const list = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 800 });
  const windowed = count >= WINDOWING_FROM;

  useLayoutEffect(() => {
    const element = list.current;
    if (!windowed || !element) return;
    const parent = scrollParent(element);
    if (!parent) return;
    const measure = () => {
      const offset =
        element.getBoundingClientRect().top - parent.getBoundingClientRect().top + parent.scrollTop;
      setView((previous) => {
        const next = { top: parent.scrollTop - offset, height: parent.clientHeight };
        return previous.top === next.top && previous.height === next.height ? previous : next;
      });
    };
    measure();
    parent.addEventListener('scroll', measure, { passive: true });
    const resized = new ResizeObserver(measure);
    resized.observe(parent);
    return () => {
      parent.removeEventListener('scroll', measure);
      resized.disconnect();
    };
  }, [windowed]);

  let first = 0;
  let last = count;
  if (windowed) {
    first = Math.max(0, Math.floor(view.top / ROW_HEIGHT) - OVERSCAN);
    last = Math.min(count, Math.ceil((view.top + view.height) / ROW_HEIGHT) + OVERSCAN);
  }
  const rows: ReactElement[] = [];
  for (let index = first; index < last; index++) rows.push(render(index));
  return (
    <div
      ref={list}
      className={className}
      role={role}
      aria-label={label}
      style={
        windowed
          ? { paddingTop: first * ROW_HEIGHT, paddingBottom: (count - last) * ROW_HEIGHT }
          : undefined
      }
    >
      {rows}
    </div>
  );
}
