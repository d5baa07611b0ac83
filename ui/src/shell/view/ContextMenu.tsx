import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { t } from './use-shell';

export interface MenuEntry {
  key: string;
  action: () => void;
  separator?: boolean;
}

const MARGIN = 8;

/** A menu at the pointer, kept inside the window; closes on outside press, Escape, blur or scroll. */
export function ContextMenu(props: {
  x: number;
  y: number;
  entries: MenuEntry[];
  onClose(): void;
}) {
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ left: props.x, top: props.y });
  const openedAt = useRef(performance.now());

  useLayoutEffect(() => {
    const element = menu.current;
    if (!element) return;
    const box = element.getBoundingClientRect();
    setPlace({
      left: Math.max(MARGIN, Math.min(props.x, window.innerWidth - box.width - MARGIN)),
      top: Math.max(MARGIN, Math.min(props.y, window.innerHeight - box.height - MARGIN)),
    });
    element.querySelector<HTMLButtonElement>('button')?.focus({ preventScroll: true });
  }, [props.x, props.y]);

  useEffect(() => {
    const close = () => props.onClose();
    const onPointer = (event: PointerEvent) => {
      // The press that opened the menu may still be on its way.
      if (event.timeStamp <= openedAt.current) return;
      if (!menu.current?.contains(event.target as Node)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('pointerdown', onPointer, true);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('blur', close);
    const onScroll = (event: Event) => {
      if (!menu.current?.contains(event.target as Node)) close();
    };
    window.addEventListener('scroll', onScroll, true);
    return () => {
      window.removeEventListener('pointerdown', onPointer, true);
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('blur', close);
      window.removeEventListener('scroll', onScroll, true);
    };
  }, [props]);

  return createPortal(
    <div ref={menu} className="md-menu" role="menu" style={place}>
      {props.entries.map((entry, index) => (
        <div key={entry.key}>
          {entry.separator && index > 0 && <div className="md-menu-sep" role="separator" />}
          <button
            type="button"
            role="menuitem"
            className="md-menu-item"
            data-key={entry.key}
            onClick={() => {
              props.onClose();
              entry.action();
            }}
          >
            {t(entry.key)}
          </button>
        </div>
      ))}
    </div>,
    document.body,
  );
}
