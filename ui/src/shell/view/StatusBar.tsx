import { displayPath, formatSize } from '../paths';
import { documentName, message, t, useLocale, useShellState } from './use-shell';

// Made once per language: the status bar is drawn on every key press, and a number format costs
// far more to make than to use.
const byteFormats = new Map<string, Intl.NumberFormat>();
function formatBytes(bytes: number, locale: string): string {
  let format = byteFormats.get(locale);
  if (!format) byteFormats.set(locale, (format = new Intl.NumberFormat(locale)));
  return format.format(bytes);
}

const MODE_KEYS = {
  source: 'mode.source',
  mixed: 'mode.mixed',
  edit: 'mode.edit',
  browse: 'mode.browse',
};

export function StatusBar() {
  const state = useShellState('caret', 'document', 'environment', 'mode', 'status', 'totalLines');
  const locale = useLocale();
  const document = state.document;
  const name = document ? documentName(document.path) : t('app.noFile');
  const size = document && document.path !== null ? document.sizeBytes : null;
  const count = state.totalLines > 0 ? Math.floor(state.totalLines) : 1;
  return (
    <footer className="md-status" data-environment={state.environment}>
      <span
        className="md-status-name"
        title={document?.path ? displayPath(document.path) : undefined}
      >
        {name}
      </span>
      {document && (
        <span
          className={`md-status-saved${document.dirty ? ' is-dirty' : ''}`}
          data-testid="saved-state"
          title={document.dirty ? t('app.dirtyTip') : undefined}
        >
          {t(document.dirty ? 'status.unsaved' : 'status.saved')}
        </span>
      )}
      <span className="md-status-message" aria-live="polite" data-testid="status-message">
        {state.status?.map(message).join(t('app.listSeparator')) ?? ''}
      </span>
      <span className="md-status-spacer" />
      {document && (
        <>
          <span
            className="md-status-cell"
            data-testid="caret"
            title={t(state.caret ? 'status.caretHint' : 'status.caretOutside')}
          >
            {state.caret ? t('status.lineColumn', { ...state.caret }) : '—'}
          </span>
          <span className="md-status-cell" title={t('status.totalLinesTip')} data-testid="lines">
            {t('status.lines', { count })}
          </span>
          <span
            className="md-status-cell"
            data-testid="size"
            title={
              size === null
                ? t('status.sizeUnknown')
                : t('status.bytes', { bytes: formatBytes(size, locale) })
            }
          >
            {size === null ? '—' : formatSize(size)}
          </span>
          <span className="md-status-cell md-status-mode" data-testid="mode">
            {t(MODE_KEYS[state.mode])}
          </span>
        </>
      )}
      {state.environment === 'browser' && (
        <span className="md-status-cell md-status-browser" title={t('status.browser')}>
          {t('app.browserMode')}
        </span>
      )}
    </footer>
  );
}
