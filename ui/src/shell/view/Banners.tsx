import { describe } from '../../host-adapter/describe';
import { bannerActions, isAskedAsQuestion, type ConflictAction } from '../conflict';
import { t, useController, useShellState } from './use-shell';

const ACTION_KEYS: Record<ConflictAction, string> = {
  reload: 'external.reload',
  keep: 'external.keep',
  overwrite: 'external.overwrite',
  saveAs: 'external.saveAs',
};

export function ConflictBanner() {
  const controller = useController();
  const { conflict } = useShellState('conflict');
  if (!conflict || isAskedAsQuestion(conflict)) return null;
  return (
    <section className="md-banner md-conflict" role="alert" data-conflict={conflict.kind}>
      <div className="md-banner-text">
        <strong>{t('external.title')}</strong>
        <span>{t(conflict.kind === 'deleted' ? 'external.deleted' : 'external.modified')}</span>
      </div>
      <div className="md-banner-actions">
        {bannerActions(conflict).map(({ action, primary }) => (
          <button
            key={action}
            type="button"
            data-action={action}
            className={primary ? 'md-button is-primary' : 'md-button'}
            onClick={() => void controller.resolveConflict(action)}
          >
            {t(ACTION_KEYS[action])}
          </button>
        ))}
      </div>
    </section>
  );
}

export function ErrorBanner() {
  const controller = useController();
  const { banner } = useShellState('banner');
  if (!banner) return null;
  return (
    <section className="md-banner md-error" role="alert" data-code={banner.code}>
      <div className="md-banner-text">
        {banner.message ? (
          <span>{t(banner.message)}</span>
        ) : (
          <>
            <strong className="md-error-code">{banner.code}</strong>
            <span>{describe(banner.cause)}</span>
          </>
        )}
      </div>
      <div className="md-banner-actions">
        <button type="button" className="md-button" onClick={() => controller.dismissBanner()}>
          {t('app.dismiss')}
        </button>
      </div>
    </section>
  );
}

export function Toast() {
  const { toast } = useShellState('toast');
  if (!toast) return null;
  return (
    <div className="md-toast" role="status" key={toast.serial}>
      {t(toast.key)}
    </div>
  );
}
