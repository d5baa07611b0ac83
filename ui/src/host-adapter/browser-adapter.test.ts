// @vitest-environment jsdom
import { beforeEach, expect, test, vi } from 'vitest';
import { BrowserHostAdapter, PDF_UNAVAILABLE } from './browser-adapter';
import type { HostAdapter } from './host-adapter';
import { createHostAdapter } from './index';
import { MemoryStorage } from './memory-storage.test-support';

// Seen through the interface, as every caller sees it.
let adapter: HostAdapter;
beforeEach(() => {
  adapter = new BrowserHostAdapter(window, { storage: new MemoryStorage() });
});

test('without the host’s bridge the page gets the browser adapter', () => {
  expect(window.__ZARVEL__).toBeUndefined();
  expect(createHostAdapter().environment).toBe('browser');
});

test.each<[string, () => Promise<unknown>, unknown]>([
  ['readImage', () => adapter.readImage('a.png', 'demo.md'), null],
  ['readRemoteImage', () => adapter.readRemoteImage('https://example.org/a.png'), null],
  ['readModel', () => adapter.readModel('a.glb', null), null],
  ['saveDocumentImage', () => adapter.saveDocumentImage('demo.md', null, 'AAAA'), null],
  ['saveExportAsset', () => adapter.saveExportAsset('out.html', 'm.glb', 'AAAA'), null],
  ['copyImage', () => adapter.copyImage('AAAA'), false],
  ['readClipboardImage', () => adapter.readClipboardImage(), null],
  ['canExportPdfDirect', () => adapter.canExportPdfDirect(), false],
  ['revealInFolder', () => adapter.revealInFolder('demo.md'), false],
  ['takePendingOpen', () => adapter.takePendingOpen(), null],
  [
    'assocStatus',
    () => adapter.assocStatus(),
    { supported: false, openWithSupported: false, registered: false, extensions: [] },
  ],
  ['assocAddOpenWith', () => adapter.assocAddOpenWith(), { supported: false, target: '' }],
  [
    'assocClearOpenWith',
    () => adapter.assocClearOpenWith(),
    { supported: false, removedEntries: 0, clearedDefaults: 0 },
  ],
])('%s answers inertly', async (_name, call, expected) => {
  expect(await call()).toEqual(expected);
});

test('direct PDF export fails with its plain text', async () => {
  await expect(adapter.exportPdf('a.pdf')).rejects.toThrow(PDF_UNAVAILABLE);
});

test('addresses open in a new context without opener, and only web and mail addresses', async () => {
  const open = vi.spyOn(window, 'open').mockReturnValue(null);
  await adapter.openExternal('https://example.org/');
  await expect(adapter.openExternal('javascript:alert(1)')).rejects.toThrow();
  expect(open.mock.calls).toEqual([['https://example.org/', '_blank', 'noopener,noreferrer']]);
  open.mockRestore();
});

test('the title is the page title', async () => {
  await adapter.setTitle('demo.md — Zarvel');
  expect(document.title).toBe('demo.md — Zarvel');
});
