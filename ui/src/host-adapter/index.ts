import { BrowserHostAdapter } from './browser-adapter';
import { findHostBridge } from './bridge';
import { DesktopHostAdapter } from './desktop-adapter';
import type { HostAdapter } from './host-adapter';

export type { HostAdapter, PageRestart } from './host-adapter';
export type * from './types';
export { describe } from './describe';
export { FsFailure, isHostError, type HostError } from './host-error';
export { holdSubscription } from './subscription';
export { base64ToBytes, bytesToBase64, textToBase64 } from './base64';
export { chordAccelerator } from '../settings/accelerator';
export { compareNames, sortListing } from './listing-order';
export { BrowserHostAdapter } from './browser-adapter';
export { DesktopHostAdapter } from './desktop-adapter';

let instance: HostAdapter | null = null;

/** The desktop adapter inside the host's web view, the browser fallback anywhere else. */
export function createHostAdapter(page: Window = window): HostAdapter {
  const bridge = findHostBridge();
  return bridge ? new DesktopHostAdapter(bridge, page) : new BrowserHostAdapter(page);
}

declare global {
  interface Window {
    /** Present only in pages driven by test automation, which reach the host through it. */
    __zarvelHostAdapter?: HostAdapter;
  }
}

/** The page's one adapter, chosen on first use and never replaced. */
export function hostAdapter(): HostAdapter {
  if (instance) return instance;
  instance = createHostAdapter();
  if (typeof navigator !== 'undefined' && navigator.webdriver)
    window.__zarvelHostAdapter = instance;
  return instance;
}
