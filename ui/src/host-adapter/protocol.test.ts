// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, test } from 'vitest';
// The generator is the build's own script; the test runs it on the real list.
import { generateTs, loadList, parseType, type ListedType } from '../../../protocol/generate.mjs';
import { MESSAGES } from '../settings/messages';
import type { HostBridge } from './bridge';
import { DesktopHostAdapter } from './desktop-adapter';
import type { HostAdapter } from './host-adapter';
import {
  COMMANDS,
  HostEvent,
  SHELL_OPERATIONS,
  ShellEvent,
  type CallSpec,
} from './protocol.generated';

const here = dirname(fileURLToPath(import.meta.url));

interface ProtocolList {
  records: Record<string, { key: string; type: string; optional?: boolean }[]>;
  errorCodes: { code: string }[];
  uiErrorCodes: string[];
  ioOperations: { id: string; uiLabel?: boolean }[];
}

const list = loadList() as ProtocolList;

/** Why a value does not have the listed type, or null when it does. */
function mismatch(value: unknown, type: ListedType): string | null {
  if (value === null) return type.nullable ? null : 'null where none is allowed';
  switch (type.kind) {
    case 'text':
      return typeof value === 'string' ? null : `${typeof value}, not text`;
    case 'int':
    case 'uint':
      if (!Number.isInteger(value)) return `${String(value)} is not an integer`;
      return type.kind === 'uint' && (value as number) < 0 ? `${String(value)} is negative` : null;
    case 'bool':
      return typeof value === 'boolean' ? null : `${typeof value}, not bool`;
    case 'list':
      if (!Array.isArray(value)) return 'not a list';
      for (const item of value) {
        const problem = mismatch(item, type.of!);
        if (problem) return problem;
      }
      return null;
    case 'map':
      if (typeof value !== 'object' || Array.isArray(value)) return 'not a map';
      for (const item of Object.values(value as object)) {
        const problem = mismatch(item, type.of!);
        if (problem) return problem;
      }
      return null;
    case 'record':
      return argumentProblems(value, list.records[type.name!], type.name!)[0] ?? null;
  }
  return `unknown type ${type.kind}`;
}

/** Everything wrong with an argument object against its listed keys and types. */
function argumentProblems(
  args: unknown,
  declared: readonly { key: string; type: string; optional?: boolean }[],
  where: string,
): string[] {
  if (typeof args !== 'object' || args === null) return [`${where}: arguments are not an object`];
  const record = args as Record<string, unknown>;
  const problems: string[] = [];
  for (const arg of declared) {
    const value = record[arg.key];
    if (value === undefined || (value === null && arg.optional)) {
      if (!arg.optional) problems.push(`${where}: missing ${arg.key}`);
      continue;
    }
    const problem = mismatch(value, parseType(arg.type, list.records));
    if (problem) problems.push(`${where}.${arg.key}: ${problem}`);
  }
  for (const key of Object.keys(record)) {
    if (!declared.some((arg) => arg.key === key)) problems.push(`${where}: unlisted key ${key}`);
  }
  return problems;
}

/** Problems of one call the adapter sent, judged by the protocol list. */
function callProblems(call: Sent): string[] {
  const specs: readonly CallSpec[] = call.channel === 'zarvel' ? COMMANDS : SHELL_OPERATIONS;
  const spec = specs.find((entry) => entry.name === call.name);
  if (!spec) {
    return [`${call.name}: neither registered by the host nor listed as not yet built`];
  }
  return argumentProblems(call.args, spec.args, call.name);
}

// The page side is the real injected bridge; only WebKit's message channel,
// which exists solely inside the host's web view, is stood in for here.
interface Sent {
  channel: 'zarvel' | 'zarvelShell';
  name: string;
  args: Record<string, unknown>;
}

let sent: Sent[] = [];
let listened: string[] = [];
let bridge: HostBridge;

beforeAll(() => {
  const channel = (name: Sent['channel']) => ({
    // The bridge sends JSON text carrying its document's token.
    async postMessage(text: string) {
      const message = JSON.parse(text) as {
        command?: string;
        operation?: string;
        args: Sent['args'];
      };
      const entry = {
        channel: name,
        name: (message.command ?? message.operation)!,
        args: message.args,
      };
      sent.push(entry);
      const value = /^recent_/.test(entry.name)
        ? { items: [] }
        : entry.name === 'list_dir'
          ? { entries: [] }
          : null;
      return JSON.stringify({ ok: true, value });
    },
  });
  (window as unknown as { webkit: unknown }).webkit = {
    messageHandlers: { zarvel: channel('zarvel'), zarvelShell: channel('zarvelShell') },
  };
  const source = readFileSync(resolve(here, '../../../host/src/gtk/bridge.js'), 'utf8');
  // The host injects the script with the token of this document's load.
  (new Function(`return (\n${source}\n);`)() as (token: string) => void)('test-token');
  const injected = window.__ZARVEL__!;
  bridge = {
    version: injected.version,
    invoke: (command, args) => injected.invoke(command, args),
    shell: (operation, args) => injected.shell(operation, args),
    listen: (event, callback) => {
      listened.push(event);
      return injected.listen(event, callback);
    },
    unlisten: (id) => injected.unlisten(id),
  };
});

type Operation = (host: HostAdapter) => unknown;

/** One call of every adapter operation that reaches the host, with typical arguments. */
const OPERATIONS: Record<string, Operation> = {
  authorizePath: (h) => h.authorizePath('/n/a.md'),
  read: (h) => h.read('/n/a.md'),
  stat: (h) => h.stat('/n/a.md'),
  write: (h) => h.write('/n/a.md', 'text', 42),
  writeBytes: (h) => h.writeBytes('/n/a.docx', 'AAAA'),
  pickTextFile: (h) => h.pickTextFile(),
  pickSavePath: (h) => h.pickSavePath('/n/a.md'),
  pickImageSavePath: (h) => h.pickImageSavePath('/n/a.png', 'PNG', 'png'),
  pickExportPath: (h) => h.pickExportPath('/n/a.html', 'html'),
  pickFolder: (h) => h.pickFolder(),
  listDir: (h) => h.listDir('/n'),
  searchDir: (h) => h.searchDir('/n', true),
  readImage: (h) => h.readImage('a.png', '/n/a.md'),
  readRemoteImage: (h) => h.readRemoteImage('https://example.org/a.png'),
  readModel: (h) => h.readModel('a.glb', null),
  saveDocumentImage: (h) => h.saveDocumentImage('/n/a.md', null, 'AAAA'),
  saveDocumentModel: (h) => h.saveDocumentModel('/n/a.md', 'm.glb', 'AAAA'),
  saveExportAsset: (h) => h.saveExportAsset('/n/a.html', 'm.glb', 'AAAA'),
  copyImage: (h) => h.copyImage('iVBO'),
  readClipboardImage: (h) => h.readClipboardImage(),
  readClipboardText: (h) => h.readClipboardText(),
  canExportPdfDirect: (h) => h.canExportPdfDirect(),
  exportPdf: (h) => h.exportPdf('/n/a.pdf'),
  printWebview: (h) => h.printWebview(),
  openExternal: (h) => h.openExternal('https://example.org/'),
  revealInFolder: (h) => h.revealInFolder('/n/a.md'),
  takePendingOpen: (h) => h.takePendingOpen(),
  takePageRestart: (h) => h.takePageRestart(),
  recentList: (h) => h.recentList(),
  recentPush: (h) => h.recentPush('/n/a.md'),
  recentRemove: (h) => h.recentRemove('/n/a.md'),
  assocStatus: (h) => h.assocStatus(),
  assocSetDefault: (h) => h.assocSetDefault(),
  assocAddOpenWith: (h) => h.assocAddOpenWith(),
  assocClearOpenWith: (h) => h.assocClearOpenWith(),
  watchFile: (h) => h.watchFile('/n/a.md'),
  unwatchFile: (h) => h.unwatchFile(),
  searchContent: (h) => h.searchContent(7, '/n', 'term', false),
  cancelSearch: (h) => h.cancelSearch(),
  setTitle: (h) => h.setTitle('a.md — Zarvel'),
  setMenuLabels: (h) => h.setMenuLabels({ open: 'Open' }),
  setMenuChecked: (h) => h.setMenuChecked(['editMode']),
  setMenuRecent: (h) => h.setMenuRecent([{ id: 'recent:/n/a.md', label: 'a.md' }]),
  setMenuAccelerators: (h) => h.setMenuAccelerators({ save: 'CmdOrCtrl+S', open: null }),
  setWindowTheme: (h) => h.setWindowTheme(true),
  closeWindow: (h) => h.closeWindow(),
  onFileOpenedFromOutside: (h) => h.onFileOpenedFromOutside(() => undefined),
  onFileChanged: (h) => h.onFileChanged(() => undefined),
  onSearchResults: (h) => h.onSearchResults(() => undefined),
  onFilesDropped: (h) => h.onFilesDropped(() => undefined),
  onCloseRequested: (h) => h.onCloseRequested(() => false),
  onMenuCommand: (h) => h.onMenuCommand(() => undefined),
  setShortcuts: (h) => h.setShortcuts({}),
};

/** Helpers of the class that are not operations of the adapter. */
const INTERNAL = new Set([
  'constructor',
  'invoke',
  'shell',
  'orNull',
  'openDialog',
  'saveDialog',
  'listen',
  'removeCloseHandler',
  'switchCloseInterception',
  'offerClose',
]);

describe('the desktop adapter against the protocol list', () => {
  test('every operation of the adapter is exercised here', () => {
    const methods = Object.getOwnPropertyNames(DesktopHostAdapter.prototype).filter(
      (name) => !INTERNAL.has(name),
    );
    expect(methods.sort()).toEqual(Object.keys(OPERATIONS).sort());
  });

  test.each(Object.entries(OPERATIONS))(
    '%s sends only listed calls and listens only to listed events',
    async (_name, operation) => {
      sent = [];
      listened = [];
      const stop = await operation(new DesktopHostAdapter(bridge, window));
      if (typeof stop === 'function') stop();
      expect(sent.flatMap(callProblems)).toEqual([]);
      const events: string[] = [...Object.values(HostEvent), ...Object.values(ShellEvent)];
      expect(listened.filter((event) => !events.includes(event))).toEqual([]);
    },
  );

  test('a call the list does not know is caught, as is a wrong argument', () => {
    expect(callProblems({ channel: 'zarvel', name: 'fs_delete', args: { path: '/a' } })).toEqual([
      'fs_delete: neither registered by the host nor listed as not yet built',
    ]);
    expect(
      callProblems({ channel: 'zarvel', name: 'fs_write', args: { path: '/a', content: 3, x: 1 } }),
    ).toEqual(['fs_write.content: number, not text', 'fs_write: unlisted key x']);
    expect(
      callProblems({ channel: 'zarvelShell', name: 'dialog.open', args: { kind: 'file' } }),
    ).toEqual(['dialog.open: missing title', 'dialog.open: missing filters']);
  });
});

describe('the protocol list itself', () => {
  test('the generated module is the one the list gives', () => {
    const checkedIn = readFileSync(resolve(here, 'protocol.generated.ts'), 'utf8');
    expect(checkedIn).toBe(generateTs(list));
  });

  test('the UI has a message for every error code and a label for every io operation it shows', () => {
    const keys = new Set(Object.keys(MESSAGES.en));
    for (const code of [...list.errorCodes.map((entry) => entry.code), ...list.uiErrorCodes])
      expect(keys.has(`error.${code}`), code).toBe(true);
    for (const operation of list.ioOperations)
      expect(keys.has(`error.op.${operation.id}`), operation.id).toBe(operation.uiLabel !== false);
  });
});
