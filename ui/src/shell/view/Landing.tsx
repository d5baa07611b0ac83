import type { RecentItem } from '../../host-adapter/types';
import { fileName } from '../paths';
import { Icon } from './icons';
import { t, useController, useLocale, useShellState } from './use-shell';

const ACCEL = 'Ctrl/⌘ + O';

export function ageNote(item: RecentItem, now: number, locale: string): string {
  if (!item.valid) return t('recent.pathInvalid');
  const seconds = Math.floor((now - item.openedAt) / 1000);
  if (seconds < 60) return t('recent.justNow');
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return t('recent.minutesAgo', { n: minutes });
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return t('recent.hoursAgo', { n: hours });
  const days = Math.floor(hours / 24);
  if (days < 30) return t('recent.daysAgo', { n: days });
  return new Date(item.openedAt).toLocaleDateString(locale);
}

export function Landing() {
  const controller = useController();
  const state = useShellState('ready', 'recent');
  const locale = useLocale();
  if (!state.ready) return null;
  const now = Date.now();
  return (
    <div className="md-landing">
      <div className="md-landing-card">
        <h1 className="md-landing-title">{t('app.landingTitle')}</h1>
        <p className="md-landing-tagline">{t('app.landingTagline')}</p>
        <p className="md-landing-hint">{t('app.landingHint', { accel: ACCEL })}</p>
        <div className="md-landing-actions">
          <button
            type="button"
            className="md-button is-primary"
            onClick={() => controller.run('open')}
          >
            <Icon name="open" />
            {t('menu.open')}
          </button>
          <button type="button" className="md-button" onClick={() => controller.run('new')}>
            <Icon name="new" />
            {t('menu.new')}
          </button>
        </div>
        <h2 className="md-landing-section">{t('recent.title')}</h2>
        {state.recent.length === 0 ? (
          <p className="md-landing-empty">{t('recent.emptyLanding', { accel: ACCEL })}</p>
        ) : (
          <ul className="md-recent">
            {state.recent.map((item) => (
              <li key={item.path} className={`md-recent-row${item.valid ? '' : ' is-invalid'}`}>
                <button
                  type="button"
                  className="md-recent-open"
                  disabled={!item.valid}
                  title={item.valid ? item.path : t('recent.missing', { path: item.path })}
                  onClick={() => void controller.open(item.path)}
                >
                  <span className="md-recent-name">{fileName(item.path)}</span>
                  <span className="md-recent-age">{ageNote(item, now, locale)}</span>
                  <span className="md-recent-path">{item.path}</span>
                </button>
                <button
                  type="button"
                  className="md-recent-remove"
                  title={t('recent.removeTip')}
                  aria-label={t('recent.removeAria', { name: fileName(item.path) })}
                  onClick={() => void controller.removeRecent(item.path)}
                >
                  ×
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
