/**
 * Names of the host's shell services (dialogs, opener, window) and of the
 * notifications the shell sends; the host side lives in shell_services.cpp.
 */
export const ShellOperation = {
  openDialog: 'dialog.open',
  saveDialog: 'dialog.save',
  openUrl: 'opener.openUrl',
  revealItems: 'opener.revealItems',
  setTitle: 'window.setTitle',
  close: 'window.close',
  interceptClose: 'window.interceptClose',
  /** → {reason: 'crashed' | 'memory'} once after the host reloaded a stopped page, else null. */
  takeRestart: 'window.takeRestart',
} as const;

export const ShellEvent = {
  closeRequested: 'shell://close-requested',
  /** Payload {paths, x, y}; the point in device pixels of the web view. */
  fileDrop: 'shell://file-drop',
} as const;

export const HostEvent = {
  menu: 'app://menu',
  openPath: 'app://open-path',
  fsChanged: 'app://fs-changed',
  searchResults: 'app://search-results',
} as const;
