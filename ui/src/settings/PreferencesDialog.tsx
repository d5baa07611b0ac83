import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import type { ChartEngineId } from '../render/previews/chart-engines';
import { chordAccelerator, isComposing } from './accelerator';
import { LOCALE_CHOICES, LOCALE_MENU_IDS, type LocaleChoice } from './language';
import { MENU_LABEL_KEYS } from './menu-labels';
import type { MessageRef, Preferences } from './preferences';
import {
  aliasConflicts,
  ENGINES,
  FONT_SCALES,
  LIMIT_RANGE,
  MARGIN_RANGE,
  parseAliasField,
  roundedInRange,
  type FontScale,
  type Settings,
} from './settings-record';
import { displayAccelerator, SHORTCUT_GROUPS, SHORTCUT_ROWS } from './shortcuts';
import { currentLocale, onLocaleChange, translate as t } from './translate';

const MODIFIER_KEYS = new Set(['Control', 'Shift', 'Alt', 'Meta', 'AltGraph', 'OS']);
const text = (ref: MessageRef | null) => (ref ? t(ref.key, ref.values) : '');

function usePreferences(preferences: Preferences) {
  useSyncExternalStore(onLocaleChange, currentLocale);
  return useSyncExternalStore(preferences.subscribe, preferences.getState);
}

/** A number field that applies valid values while typing and restores the setting when left invalid. */
function LimitField(props: { id: string; value: number; onApply(value: number): void }) {
  const [draft, setDraft] = useState(String(props.value));
  useEffect(() => setDraft(String(props.value)), [props.value]);
  const parse = (raw: string) =>
    raw.trim() === '' ? null : roundedInRange(Number(raw), LIMIT_RANGE);
  return (
    <span className="md-pref-number">
      <input
        id={props.id}
        type="number"
        min={LIMIT_RANGE.min}
        max={LIMIT_RANGE.max}
        step={1}
        value={draft}
        onChange={(event) => {
          setDraft(event.target.value);
          const valid = parse(event.target.value);
          if (valid !== null) props.onApply(valid);
        }}
        onBlur={() => {
          const valid = parse(draft);
          if (valid === null) setDraft(String(props.value));
          else {
            setDraft(String(valid));
            props.onApply(valid);
          }
        }}
      />
      <span className="md-pref-unit">{t('settings.limitUnit')}</span>
    </span>
  );
}

function AliasField(props: {
  engine: ChartEngineId;
  label: string;
  value: string[];
  onApply(value: string[]): void;
}) {
  const joined = props.value.join(', ');
  const [draft, setDraft] = useState(joined);
  useEffect(() => setDraft(joined), [joined]);
  const apply = () => {
    const parsed = parseAliasField(props.engine, draft);
    setDraft(parsed.join(', '));
    props.onApply(parsed);
  };
  return (
    <input
      type="text"
      aria-label={props.label}
      value={draft}
      onChange={(event) => setDraft(event.target.value)}
      onBlur={apply}
      onKeyDown={(event) => {
        if (event.key === 'Enter') apply();
      }}
    />
  );
}

function ShortcutTable(props: { preferences: Preferences }) {
  const { preferences } = props;
  const state = usePreferences(preferences);
  const { capture, offer, bindings } = state;
  useEffect(() => {
    if (!capture) return;
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      if (event.repeat || isComposing(event) || MODIFIER_KEYS.has(event.key)) return;
      preferences.captureKey(event.key === 'Escape' ? 'Escape' : chordAccelerator(event));
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [capture, preferences]);
  return (
    <div className="md-pref-shortcuts">
      {offer && (
        <div className="md-pref-warning" role="alert" data-offer={offer.id}>
          <span>{text(offer.message)}</span>
          <button type="button" className="md-button" onClick={() => preferences.confirmTakeover()}>
            {t('settings.shortcutTakeoverConfirm')}
          </button>
          <button type="button" className="md-button" onClick={() => preferences.declineTakeover()}>
            {t('settings.shortcutCancel')}
          </button>
        </div>
      )}
      {capture?.message && (
        <div className="md-pref-warning" role="status">
          {text(capture.message)}
        </div>
      )}
      {SHORTCUT_GROUPS.map((group) => (
        <table key={group.group} className="md-pref-table">
          <caption>{t(group.label)}</caption>
          <tbody>
            {SHORTCUT_ROWS.filter((row) => row.group === group.group).map((row) => {
              const binding = bindings[row.id];
              const listening = capture?.id === row.id;
              return (
                <tr key={row.id} data-shortcut={row.id}>
                  <th scope="row">{t(row.label)}</th>
                  <td className="md-pref-binding">
                    {listening
                      ? t('settings.shortcutListening')
                      : binding
                        ? displayAccelerator(binding)
                        : t('settings.shortcutUnset')}
                  </td>
                  <td className="md-pref-actions">
                    <button
                      type="button"
                      className="md-button"
                      data-action={listening ? 'cancel' : 'change'}
                      onClick={() =>
                        listening ? preferences.cancelCapture() : preferences.startCapture(row.id)
                      }
                    >
                      {t(listening ? 'settings.shortcutCancel' : 'settings.shortcutChange')}
                    </button>
                    {binding !== row.defaultBinding && (
                      <button
                        type="button"
                        className="md-button"
                        data-action="default"
                        onClick={() => preferences.resetShortcut(row.id)}
                      >
                        {t('settings.shortcutDefault')}
                      </button>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      ))}
      <button type="button" className="md-button" onClick={() => preferences.restoreShortcuts()}>
        {t('settings.restoreShortcuts')}
      </button>
    </div>
  );
}

function Field(props: { id: string; label: string; hint?: string; children: React.ReactNode }) {
  return (
    <div className="md-pref-field">
      <label htmlFor={props.id}>{props.label}</label>
      <div className="md-pref-control">
        {props.children}
        {props.hint && <p className="md-pref-hint">{props.hint}</p>}
      </div>
    </div>
  );
}

/** The preferences dialog: every change applies and is stored at once. */
export function PreferencesDialog(props: { preferences: Preferences }) {
  const { preferences } = props;
  const state = usePreferences(preferences);
  const card = useRef<HTMLDivElement>(null);
  const { settings } = state;
  const change = (patch: Partial<Settings>) => preferences.setSettings({ ...settings, ...patch });

  useEffect(() => {
    if (!state.dialogOpen) return;
    card.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !preferences.getState().capture) {
        event.preventDefault();
        preferences.closeDialog();
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [state.dialogOpen, preferences]);

  if (!state.dialogOpen) return null;
  const conflicts = aliasConflicts(settings);
  return (
    <div
      className="md-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) preferences.closeDialog();
      }}
    >
      <div
        ref={card}
        tabIndex={-1}
        className="md-dialog md-preferences"
        role="dialog"
        aria-modal="true"
        aria-labelledby="md-preferences-title"
      >
        <header className="md-pref-header">
          <h2 id="md-preferences-title" className="md-dialog-title">
            {t('settings.title')}
          </h2>
          <button
            type="button"
            className="md-pref-close"
            aria-label={t('help.close')}
            title={t('help.close')}
            onClick={() => preferences.closeDialog()}
          >
            ✕
          </button>
        </header>
        <div className="md-pref-body">
          <section data-section="general">
            <h3>{t('settings.general')}</h3>
            <Field id="md-pref-language" label={t('settings.language')}>
              <select
                id="md-pref-language"
                value={state.localeChoice}
                onChange={(event) =>
                  preferences.setLocaleChoice(event.target.value as LocaleChoice)
                }
              >
                {LOCALE_CHOICES.map((choice) => (
                  <option key={choice} value={choice}>
                    {t(MENU_LABEL_KEYS[LOCALE_MENU_IDS[choice]])}
                  </option>
                ))}
              </select>
            </Field>
            <Field
              id="md-pref-font"
              label={t('settings.fontSize')}
              hint={t('settings.fontSizeHint')}
            >
              <select
                id="md-pref-font"
                value={settings.fontScale}
                onChange={(event) => change({ fontScale: event.target.value as FontScale })}
              >
                {FONT_SCALES.map((scale) => (
                  <option key={scale.id} value={scale.id}>
                    {t(scale.label)}
                  </option>
                ))}
              </select>
            </Field>
            <Field
              id="md-pref-margin"
              label={t('settings.editorMargin')}
              hint={t('settings.editorMarginHint')}
            >
              <input
                id="md-pref-margin"
                type="number"
                min={MARGIN_RANGE.min}
                max={MARGIN_RANGE.max}
                step={8}
                placeholder={t('settings.editorMarginAuto')}
                value={settings.editorMargin ?? ''}
                onChange={(event) => {
                  // Empty means automatic; a number outside the range is not applied.
                  const raw = event.target.value.trim();
                  const margin = raw === '' ? null : roundedInRange(Number(raw), MARGIN_RANGE);
                  if (raw === '' || margin !== null) change({ editorMargin: margin });
                }}
              />
            </Field>
            <Field
              id="md-pref-markdown-limit"
              label={t('settings.markdownLimit')}
              hint={t('settings.markdownLimitHint')}
            >
              <LimitField
                id="md-pref-markdown-limit"
                value={settings.markdownLimitMB}
                onApply={(value) => change({ markdownLimitMB: value })}
              />
            </Field>
            <Field
              id="md-pref-text-limit"
              label={t('settings.textLimit')}
              hint={t('settings.textLimitHint')}
            >
              <LimitField
                id="md-pref-text-limit"
                value={settings.textLimitMB}
                onApply={(value) => change({ textLimitMB: value })}
              />
            </Field>
          </section>
          <section data-section="charts">
            <h3>{t('settings.charts')}</h3>
            <p className="md-pref-hint md-pref-lines">
              {[t('settings.chartsIntro'), t('settings.langsHint'), t('settings.scriptNote')].join(
                '\n',
              )}
            </p>
            <table className="md-pref-table">
              <thead>
                <tr>
                  <th scope="col">{t('settings.engine')}</th>
                  <th scope="col">{t('settings.enabled')}</th>
                  <th scope="col">{t('settings.langs')}</th>
                </tr>
              </thead>
              <tbody>
                {ENGINES.map((engine, index) => {
                  const entry = settings.engines[index];
                  const replace = (patch: Partial<typeof entry>) =>
                    change({
                      engines: settings.engines.map((other, at) =>
                        at === index ? { ...other, ...patch } : other,
                      ),
                    });
                  return (
                    <tr key={engine.id} data-engine={engine.id}>
                      <th scope="row">{t(engine.label)}</th>
                      <td>
                        <input
                          type="checkbox"
                          aria-label={t('settings.enabled')}
                          checked={entry.enabled}
                          onChange={(event) => replace({ enabled: event.target.checked })}
                        />
                      </td>
                      <td>
                        <AliasField
                          engine={engine.id}
                          label={t('settings.langs')}
                          value={entry.langs}
                          onApply={(langs) => replace({ langs })}
                        />
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
            {conflicts.map((lang) => (
              <p key={lang} className="md-pref-warning" role="status">
                {t('settings.conflict', { lang })}
              </p>
            ))}
            <button
              type="button"
              className="md-button"
              onClick={() => preferences.restoreAllSettings()}
            >
              {t('settings.restoreAll')}
            </button>
          </section>
          <section data-section="models">
            <h3>{t('settings.modelViewer')}</h3>
            <label className="md-pref-check">
              <input
                type="checkbox"
                checked={settings.modelViewer}
                onChange={(event) => change({ modelViewer: event.target.checked })}
              />
              {t('settings.modelViewerEnabled')}
            </label>
            <p className="md-pref-hint">{t('settings.modelViewerHint')}</p>
          </section>
          <section data-section="shortcuts">
            <h3>{t('settings.shortcuts')}</h3>
            <p className="md-pref-hint">{t('settings.shortcutsHint')}</p>
            <ShortcutTable preferences={preferences} />
          </section>
        </div>
      </div>
    </div>
  );
}
