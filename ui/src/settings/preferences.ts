// The window's preferences at run time: language, theme, settings and shortcuts, applied to the
// page and pushed to the host's menu and keyboard dispatch; the preferences dialog's state and its
// shortcut capture.
import type { RichEditorProps } from '../editor';
import type { HostAdapter } from '../host-adapter/host-adapter';
import { COMMANDS } from '../host-adapter/protocol.generated';
import { chartLanguageMap } from '../render/previews/chart-engines';
import { createPreviews, type Previews } from '../render/previews/index';
import {
  effectiveLocale,
  LOCALE_MENU_IDS,
  readLocaleChoice,
  writeLocaleChoice,
  type LocaleChoice,
} from './language';
import { menuLabels } from './menu-labels';
import {
  FONT_SCALES,
  readSettings,
  stepFontScale,
  writeSettings,
  defaultSettings,
  type Settings,
} from './settings-record';
import {
  commandMap,
  editorActionMap,
  menuAccelerators,
  readOverrides,
  RESERVED,
  resolveBindings,
  SHORTCUT_ROWS,
  silentMenuAccelerators,
  withOverride,
  writeOverrides,
  type Bindings,
  type Overrides,
} from './shortcuts';
import { pageStorage, type PreferenceStorage } from './storage';
import {
  effectiveTheme,
  readThemeChoice,
  THEME_MENU_IDS,
  writeThemeChoice,
  type EffectiveTheme,
  type ThemeChoice,
} from './theme';
import { currentLocale, setCurrentLocale, translate } from './translate';

export interface MessageRef {
  key: string;
  values?: Record<string, unknown>;
}

/** The shortcut capture of the dialog: one row at a time. */
export interface Capture {
  id: string;
  /** The last refusal or the takeover hint. */
  message: MessageRef | null;
  /** Overrides as they were before a takeover; set while the taken row waits for its new key. */
  rollback: Overrides | null;
}

/** A combination held by the source toggle, offered to another row. */
export interface TakeoverOffer {
  id: string;
  accelerator: string;
  message: MessageRef;
}

export interface PreferencesState {
  localeChoice: LocaleChoice;
  themeChoice: ThemeChoice;
  theme: EffectiveTheme;
  settings: Settings;
  overrides: Overrides;
  bindings: Bindings;
  dialogOpen: boolean;
  capture: Capture | null;
  offer: TakeoverOffer | null;
}

export interface PreferencesOptions {
  host: HostAdapter;
  page: Window;
  storage?: PreferenceStorage | null;
  /** The native menu's check marks changed (language or theme): the owner of the mode resends them. */
  onChecksChanged?: () => void;
  /** Settings the document layer uses (open limits) changed. */
  onSettingsChanged?: (settings: Settings) => void;
  /** A failure the user must see (the menu refused the shortcuts). */
  onError?: (error: unknown) => void;
}

const builtCommands = new Set(COMMANDS.filter((command) => command.built).map((c) => c.name));

/** Whether the host implements a command; those it lacks are left alone rather than failing. */
export function hostBuilds(name: string): boolean {
  return builtCommands.has(name);
}

const PREFERENCE_COMMANDS: Readonly<Record<string, (p: Preferences) => void>> = {
  settings: (p) => p.openDialog(),
  langAuto: (p) => p.setLocaleChoice('auto'),
  langZh: (p) => p.setLocaleChoice('zh-CN'),
  langEn: (p) => p.setLocaleChoice('en'),
  themeSystem: (p) => p.setThemeChoice('system'),
  themeParchment: (p) => p.setThemeChoice('parchment'),
  themeDark: (p) => p.setThemeChoice('dark'),
  themeMint: (p) => p.setThemeChoice('mint'),
};

const WHEEL_STEP = 40;
const WHEEL_LINE_PX = 16;

export class Preferences {
  private readonly host: HostAdapter;
  private readonly page: Window;
  private readonly storage: PreferenceStorage | null;
  private state: PreferencesState;
  private readonly listeners = new Set<() => void>();
  private readonly stops: Array<() => void> = [];
  private darkMedia: MediaQueryList | null = null;
  private lastWindowDark: boolean | null = null;
  private wheelSum = 0;

  constructor(private readonly options: PreferencesOptions) {
    this.host = options.host;
    this.page = options.page;
    this.storage = options.storage === undefined ? pageStorage(options.page) : options.storage;
    try {
      this.darkMedia = this.page.matchMedia?.('(prefers-color-scheme: dark)') ?? null;
    } catch {
      this.darkMedia = null;
    }
    const overrides = readOverrides(this.storage);
    const themeChoice = readThemeChoice(this.storage);
    this.state = {
      localeChoice: readLocaleChoice(this.storage),
      themeChoice,
      theme: effectiveTheme(themeChoice, this.prefersDark()),
      settings: readSettings(this.storage),
      overrides,
      bindings: resolveBindings(overrides),
      dialogOpen: false,
      capture: null,
      offer: null,
    };
    // The language applies before the first render, so no text shows in the wrong one.
    setCurrentLocale(this.locale());
  }

  // ---- what the rich editors are given ----

  private previewsFor: { engines: string; previews: Previews } | null = null;

  /** The previews service for the current chart engines: a new one when the engines change. */
  previews(): Previews {
    const engines = JSON.stringify(this.state.settings.engines);
    if (this.previewsFor?.engines !== engines) {
      const previews = createPreviews({
        chartLanguages: chartLanguageMap(this.state.settings.engines),
        translate,
      });
      this.previewsFor = { engines, previews };
    }
    return this.previewsFor.previews;
  }

  /** Read when a rich editor is made; the shortcut callbacks are read on each key press. */
  richOptions(): Pick<
    RichEditorProps,
    'shortcuts' | 'claimedShortcuts' | 'codeCommentKey' | 'previews'
  > {
    const preferences = this;
    return {
      shortcuts: () => editorActionMap(this.state.bindings),
      claimedShortcuts: () => Object.keys(commandMap(this.state.bindings)),
      get codeCommentKey() {
        return preferences.state.bindings.codeComment ?? '';
      },
      get previews() {
        return preferences.previews();
      },
    };
  }

  // ---- observing ----

  getState = (): PreferencesState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(patch: Partial<PreferencesState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of Array.from(this.listeners)) listener();
  }

  /** The language and theme check marks of the native menu. */
  checkedIds(): string[] {
    return [LOCALE_MENU_IDS[this.state.localeChoice], THEME_MENU_IDS[this.state.themeChoice]];
  }

  // ---- language ----

  private locale() {
    return effectiveLocale(this.state.localeChoice, String(this.page.navigator?.language ?? ''));
  }

  setLocaleChoice(choice: LocaleChoice): void {
    if (choice === this.state.localeChoice) return;
    this.update({ localeChoice: choice });
    writeLocaleChoice(this.storage, choice);
    this.applyLocale();
  }

  private applyLocale(): void {
    const locale = this.locale();
    setCurrentLocale(locale);
    this.page.document.documentElement.lang = locale;
    this.host.setMenuLabels(menuLabels(translate)).catch(() => undefined);
    this.options.onChecksChanged?.();
  }

  // ---- theme ----

  private prefersDark(): boolean {
    return this.darkMedia?.matches ?? false;
  }

  setThemeChoice(choice: ThemeChoice): void {
    if (choice === this.state.themeChoice) return;
    writeThemeChoice(this.storage, choice);
    this.update({ themeChoice: choice, theme: effectiveTheme(choice, this.prefersDark()) });
    this.applyTheme();
    this.options.onChecksChanged?.();
  }

  private applyTheme(): void {
    this.page.document.documentElement.dataset.theme = this.state.theme;
    const dark = this.state.theme === 'dark';
    this.lastWindowDark = dark;
    // The host may not paint its frame itself; then the page's theme is all there is.
    if (hostBuilds('set_window_theme')) this.host.setWindowTheme(dark).catch(() => undefined);
  }

  private systemSchemeChanged = (): void => {
    if (this.state.themeChoice !== 'system') return;
    const dark = this.prefersDark();
    // The web view reports the window's own theme back: that is no change of the system's.
    if (dark === this.lastWindowDark) return;
    this.update({ theme: effectiveTheme('system', dark) });
    this.applyTheme();
  };

  // ---- settings ----

  /** Replaces the whole record: applied and stored at once. */
  setSettings(settings: Settings): void {
    this.update({ settings });
    writeSettings(this.storage, settings);
    this.applySettings();
    this.options.onSettingsChanged?.(settings);
  }

  restoreAllSettings(): void {
    this.setSettings(defaultSettings());
  }

  private applySettings(): void {
    const root = this.page.document.documentElement.style;
    const { editorMargin, fontScale } = this.state.settings;
    if (editorMargin === null) root.removeProperty('--md-editor-margin');
    else root.setProperty('--md-editor-margin', `${editorMargin}px`);
    const scale = FONT_SCALES.find((entry) => entry.id === fontScale) ?? FONT_SCALES[1];
    root.setProperty('--md-body-size', `${scale.bodyPx}px`);
    root.setProperty('--md-source-size', `${scale.sourcePx}px`);
    root.setProperty('--md-print-size', `${scale.printPt}pt`);
  }

  private onWheel = (event: WheelEvent): void => {
    if (!(event.ctrlKey || event.metaKey) || this.state.dialogOpen) return;
    event.preventDefault();
    this.wheelSum += event.deltaMode === 1 ? event.deltaY * WHEEL_LINE_PX : event.deltaY;
    if (Math.abs(this.wheelSum) < WHEEL_STEP) return;
    const step = this.wheelSum < 0 ? 1 : -1;
    this.wheelSum = 0;
    const next = stepFontScale(this.state.settings.fontScale, step);
    if (next) this.setSettings({ ...this.state.settings, fontScale: next });
  };

  // ---- shortcuts ----

  private setOverrides(overrides: Overrides): void {
    writeOverrides(this.storage, overrides);
    this.update({ overrides, bindings: resolveBindings(overrides) });
    this.pushShortcuts();
  }

  /** Keyboard dispatch and menu accelerators from the bindings; none while the dialog is open. */
  private pushShortcuts(): void {
    const open = this.state.dialogOpen;
    this.host.setShortcuts(open ? {} : commandMap(this.state.bindings));
    this.host
      .setMenuAccelerators(open ? silentMenuAccelerators() : menuAccelerators(this.state.bindings))
      .catch((error) => this.options.onError?.(error));
  }

  resetShortcut(id: string): void {
    const row = SHORTCUT_ROWS.find((candidate) => candidate.id === id);
    if (row) this.setOverrides(withOverride(this.state.overrides, id, row.defaultBinding));
  }

  restoreShortcuts(): void {
    this.update({ capture: null, offer: null });
    this.setOverrides({});
  }

  startCapture(id: string): void {
    this.rollBackTakeover();
    this.update({ capture: { id, message: null, rollback: null }, offer: null });
  }

  cancelCapture(): void {
    this.rollBackTakeover();
    this.update({ capture: null });
  }

  private rollBackTakeover(): void {
    const rollback = this.state.capture?.rollback;
    if (rollback) this.setOverrides(rollback);
  }

  /**
   * A key press while capturing: its canonical accelerator (null when the press has no Ctrl/⌘ or no
   * usable key), or "Escape".
   */
  captureKey(pressed: string | null | 'Escape'): void {
    const capture = this.state.capture;
    if (!capture) return;
    if (pressed === 'Escape') return this.cancelCapture();
    const refuse = (message: MessageRef) => this.update({ capture: { ...capture, message } });
    if (pressed === null) return refuse({ key: 'settings.shortcutNeedMod' });
    if (RESERVED.has(pressed)) return refuse({ key: 'settings.shortcutReserved' });
    const holder = SHORTCUT_ROWS.find(
      (row) => row.id !== capture.id && this.state.bindings[row.id] === pressed,
    );
    if (holder) {
      const action = translate(holder.label);
      if (holder.id === 'toggleSource' && capture.rollback === null) {
        this.update({
          capture: null,
          offer: {
            id: capture.id,
            accelerator: pressed,
            message: { key: 'settings.shortcutTakeover', values: { action } },
          },
        });
        return;
      }
      return refuse({ key: 'settings.shortcutConflict', values: { action } });
    }
    this.update({ capture: null });
    this.setOverrides(withOverride(this.state.overrides, capture.id, pressed));
  }

  confirmTakeover(): void {
    const offer = this.state.offer;
    if (!offer) return;
    const rollback = this.state.overrides;
    this.update({ offer: null });
    this.setOverrides(withOverride(rollback, offer.id, offer.accelerator));
    const toggle = SHORTCUT_ROWS.find((row) => row.id === 'toggleSource')!;
    this.update({
      capture: {
        id: toggle.id,
        rollback,
        message: {
          key: 'settings.shortcutTakeoverHint',
          values: { action: translate(toggle.label) },
        },
      },
    });
  }

  declineTakeover(): void {
    this.update({ offer: null });
  }

  // ---- the dialog ----

  openDialog(): void {
    if (this.state.dialogOpen) return;
    this.update({ dialogOpen: true, capture: null, offer: null });
    this.pushShortcuts();
  }

  closeDialog(): void {
    if (!this.state.dialogOpen) return;
    this.rollBackTakeover();
    this.update({ dialogOpen: false, capture: null, offer: null });
    this.pushShortcuts();
  }

  // ---- start ----

  /** Applies everything to the page and the host and listens for the menu; returns the teardown. */
  start(): () => void {
    this.page.document.documentElement.lang = currentLocale();
    this.applyLocale();
    this.applyTheme();
    this.applySettings();
    this.pushShortcuts();
    this.stops.push(
      this.host.onMenuCommand((id) => {
        const command = PREFERENCE_COMMANDS[id];
        if (command) command(this);
      }),
    );
    const media = this.darkMedia;
    if (media?.addEventListener) {
      media.addEventListener('change', this.systemSchemeChanged);
      this.stops.push(() => media.removeEventListener('change', this.systemSchemeChanged));
    }
    this.page.addEventListener('wheel', this.onWheel, { passive: false });
    this.stops.push(() => this.page.removeEventListener('wheel', this.onWheel));
    return () => {
      for (const stop of this.stops.splice(0)) stop();
    };
  }
}
