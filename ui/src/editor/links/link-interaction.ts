import { Plugin } from 'prosemirror-state';

const HINT_CLASS = 'md-link-hints';

function linkTarget(target: EventTarget | null): string | null {
  const el = target instanceof Element ? target.closest('a, [data-md-href]') : null;
  if (!el) return null;
  const href = el.getAttribute('data-md-href') || el.getAttribute('href') || '';
  return href.trim() === '' ? null : href;
}

const modHeld = (e: MouseEvent | KeyboardEvent) => e.ctrlKey || e.metaKey;

/**
 * Links open on a plain click in browse mode and on Ctrl/Cmd+click while
 * editing; holding Ctrl/Cmd shows which text is a link.
 */
export function linkInteraction(openLink: (href: string) => void): Plugin {
  return new Plugin({
    props: {
      handleDOMEvents: {
        keydown(view, event) {
          if (view.editable && modHeld(event)) view.dom.classList.add(HINT_CLASS);
          return false;
        },
        keyup(view, event) {
          if (!modHeld(event)) view.dom.classList.remove(HINT_CLASS);
          return false;
        },
        blur(view) {
          view.dom.classList.remove(HINT_CLASS);
          return false;
        },
        mousedown(view, event) {
          if (event.button !== 0 || !linkTarget(event.target)) return false;
          if (!view.editable || modHeld(event)) {
            event.preventDefault();
            return true;
          }
          return false;
        },
        click(view, event) {
          const href = linkTarget(event.target);
          if (!href || event.button !== 0) return false;
          if (!view.editable || modHeld(event)) {
            event.preventDefault();
            openLink(href);
            return true;
          }
          // A plain click while editing only places the caret.
          event.preventDefault();
          return false;
        },
      },
    },
  });
}
