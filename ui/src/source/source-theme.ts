// The look of the source pane: monospace, airy lines, room around the text.
import { EditorView } from '@codemirror/view';

export const SOURCE_TOP_PADDING = 18;

export const sourceTheme = EditorView.theme({
  '&': {
    height: '100%',
    fontSize: 'var(--source-font-size, 13px)',
    backgroundColor: 'var(--bg, transparent)',
    color: 'var(--fg, inherit)',
  },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': {
    fontFamily: 'var(--mono-font, ui-monospace, "SFMono-Regular", Menlo, Consolas, monospace)',
    lineHeight: '1.7',
  },
  '.cm-content': {
    padding: `${SOURCE_TOP_PADDING}px 0 96px`,
  },
  '.cm-line': { padding: '0 clamp(20px, 3%, 48px)' },
  '.cm-gutters': {
    backgroundColor: 'transparent',
    borderRight: 'none',
    color: 'var(--muted, #8a8f98)',
  },
  '.source-highlight': { backgroundColor: 'var(--mirror-bg, rgba(255, 214, 102, 0.28))' },
  '.source-find': { backgroundColor: 'var(--find-bg, rgba(255, 196, 0, 0.22))' },
  '.source-find.is-active': { backgroundColor: 'var(--find-active-bg, rgba(255, 150, 0, 0.4))' },
});
