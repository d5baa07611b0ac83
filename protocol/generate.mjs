#!/usr/bin/env node
// Turns protocol.json into the names both halves compile against:
//   node protocol/generate.mjs --ts <file.ts>    the UI's module (checked in)
//   node protocol/generate.mjs --cpp <file.h>    the host's header (written by CMake)
//   node protocol/generate.mjs --check-ts <file.ts>  fails when the file is stale
// The list is validated first; a malformed entry stops the build with its name.
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const LIST_PATH = resolve(here, 'protocol.json');

const BASE_TYPES = new Set(['text', 'int', 'uint', 'bool']);

// "list<map<text?>>" -> {kind: 'list', of: {kind: 'map', of: {kind: 'text', nullable: true}}}
export function parseType(text, records) {
  let rest = text.trim();
  let nullable = false;
  if (rest.endsWith('?')) {
    nullable = true;
    rest = rest.slice(0, -1);
  }
  const container = /^(list|map)<(.*)>$/.exec(rest);
  if (container) {
    return { kind: container[1], of: parseType(container[2], records), nullable };
  }
  if (BASE_TYPES.has(rest)) return { kind: rest, nullable };
  if (Object.prototype.hasOwnProperty.call(records, rest))
    return { kind: 'record', name: rest, nullable };
  throw new Error(`unknown type "${text}"`);
}

function fail(where, message) {
  throw new Error(`protocol.json: ${where}: ${message}`);
}

function checkArgs(where, args, records) {
  if (!Array.isArray(args)) fail(where, 'args must be a list');
  const keys = new Set();
  for (const arg of args) {
    if (typeof arg.key !== 'string' || !/^[a-z][A-Za-z0-9]*$/.test(arg.key))
      fail(where, `argument key "${arg.key}" is not camel case`);
    if (keys.has(arg.key)) fail(where, `argument "${arg.key}" appears twice`);
    keys.add(arg.key);
    try {
      parseType(arg.type, records);
    } catch (error) {
      fail(`${where}.${arg.key}`, error.message);
    }
  }
}

export function loadList(path = LIST_PATH) {
  const list = JSON.parse(readFileSync(path, 'utf8'));
  const records = list.records ?? {};
  for (const [name, fields] of Object.entries(records))
    checkArgs(`record ${name}`, fields, records);
  const names = new Set();
  for (const command of list.commands) {
    if (!/^[a-z][a-z0-9_]*$/.test(command.name)) fail(command.name, 'command names are snake case');
    if (names.has(command.name)) fail(command.name, 'listed twice');
    names.add(command.name);
    if (typeof command.built !== 'boolean') fail(command.name, '"built" must be true or false');
    checkArgs(command.name, command.args, records);
  }
  for (const operation of list.shellOperations) {
    if (names.has(operation.name)) fail(operation.name, 'listed twice');
    names.add(operation.name);
    checkArgs(operation.name, operation.args, records);
  }
  for (const event of [...list.events, ...list.shellEvents]) {
    if (!/^(app|shell):\/\/[a-z-]+$/.test(event.name)) fail(event.name, 'not an event name');
  }
  return list;
}

// TypeScript.

function tsType(type) {
  let out;
  switch (type.kind) {
    case 'text':
      out = 'string';
      break;
    case 'int':
    case 'uint':
      out = 'number';
      break;
    case 'bool':
      out = 'boolean';
      break;
    case 'list':
      out = `readonly ${wrapForArray(tsType(type.of))}[]`;
      break;
    case 'map':
      out = `Readonly<Record<string, ${tsType(type.of)}>>`;
      break;
    case 'record':
      out = `Wire${type.name}`;
      break;
  }
  return type.nullable ? `${out} | null` : out;
}

function wrapForArray(text) {
  return /[ |]/.test(text) ? `(${text})` : text;
}

function tsObject(args, records) {
  if (args.length === 0) return 'Record<string, never>';
  const members = args.map((arg) => {
    const type = tsType(parseType(arg.type, records));
    return arg.optional ? `${arg.key}?: ${type} | null` : `${arg.key}: ${type}`;
  });
  return `{ ${members.join('; ')} }`;
}

function tsSpecs(entries) {
  return entries
    .map((entry) => {
      const args = entry.args
        .map(
          (arg) => `{ key: '${arg.key}', type: '${arg.type}', optional: ${arg.optional === true} }`,
        )
        .join(', ');
      const built = entry.built === undefined ? '' : `, built: ${entry.built}`;
      return `  { name: '${entry.name}', args: [${args}]${built} },`;
    })
    .join('\n');
}

export function generateTs(list) {
  const records = list.records ?? {};
  const lines = [];
  lines.push(
    '// Generated from protocol/protocol.json by protocol/generate.mjs: edit the list, not this file.',
  );
  lines.push('');
  lines.push('export interface ArgSpec {');
  lines.push('  readonly key: string;');
  lines.push('  /** text, int, uint, bool, list<T>, map<T>, a record name; T? may be null. */');
  lines.push('  readonly type: string;');
  lines.push('  /** May be absent or null. */');
  lines.push('  readonly optional: boolean;');
  lines.push('}');
  lines.push('');
  lines.push('export interface CallSpec {');
  lines.push('  readonly name: string;');
  lines.push('  readonly args: readonly ArgSpec[];');
  lines.push('  /** False for a command the host does not register yet. */');
  lines.push('  readonly built?: boolean;');
  lines.push('}');
  lines.push('');
  for (const [name, fields] of Object.entries(records)) {
    lines.push(
      `export interface Wire${name} ${tsObject(fields, records).replace(/^\{ /, '{ readonly ').replace(/; /g, '; readonly ')}`,
    );
  }
  lines.push('');
  lines.push('/** Argument objects of the host commands, by command name. */');
  lines.push('export interface CommandArgs {');
  for (const command of list.commands)
    lines.push(`  ${command.name}: ${tsObject(command.args, records)};`);
  lines.push('}');
  lines.push('');
  lines.push('export type CommandName = keyof CommandArgs;');
  lines.push('');
  lines.push('export const COMMANDS: readonly CallSpec[] = [');
  lines.push(tsSpecs(list.commands));
  lines.push('];');
  lines.push('');
  lines.push('/** Argument objects of the shell services, by operation name. */');
  lines.push('export interface ShellOperationArgs {');
  for (const operation of list.shellOperations)
    lines.push(`  '${operation.name}': ${tsObject(operation.args, records)};`);
  lines.push('}');
  lines.push('');
  lines.push('export type ShellOperationName = keyof ShellOperationArgs;');
  lines.push('');
  lines.push('export const ShellOperation = {');
  for (const operation of list.shellOperations)
    lines.push(`  ${operation.id}: '${operation.name}',`);
  lines.push('} as const;');
  lines.push('');
  lines.push('export const SHELL_OPERATIONS: readonly CallSpec[] = [');
  lines.push(tsSpecs(list.shellOperations));
  lines.push('];');
  lines.push('');
  lines.push('export const HostEvent = {');
  for (const event of list.events) lines.push(`  ${event.id}: '${event.name}',`);
  lines.push('} as const;');
  lines.push('');
  lines.push('export const ShellEvent = {');
  for (const event of list.shellEvents) lines.push(`  ${event.id}: '${event.name}',`);
  lines.push('} as const;');
  lines.push('');
  lines.push("/** Codes of the host's error record, with the names of their placeholders. */");
  lines.push(
    'export const HOST_ERROR_CODES: readonly { readonly code: string; readonly vars: readonly string[] }[] = [',
  );
  for (const error of list.errorCodes)
    lines.push(
      `  { code: '${error.code}', vars: [${error.vars.map((v) => `'${v}'`).join(', ')}] },`,
    );
  lines.push('];');
  lines.push('');
  lines.push('/** Codes the UI raises itself and the host never sends. */');
  lines.push(
    `export const UI_ERROR_CODES: readonly string[] = [${list.uiErrorCodes.map((c) => `'${c}'`).join(', ')}];`,
  );
  lines.push('');
  lines.push(
    '/** Operation identifiers of `io` errors; `uiLabel` false ones are shown as they stand. */',
  );
  lines.push(
    'export const IO_OPERATIONS: readonly { readonly id: string; readonly uiLabel: boolean }[] = [',
  );
  for (const operation of list.ioOperations)
    lines.push(`  { id: '${operation.id}', uiLabel: ${operation.uiLabel !== false} },`);
  lines.push('];');
  lines.push('');
  return lines.join('\n');
}

// C++.

function constantName(text) {
  const words = text.split(/[^A-Za-z0-9]+|(?=[A-Z])/).filter(Boolean);
  return 'k' + words.map((w) => w[0].toUpperCase() + w.slice(1)).join('');
}

function cppString(text) {
  return JSON.stringify(text); // UTF-8 passes through; quotes and backslashes are escaped
}

function cppArgs(name, args) {
  if (args.length === 0) return null;
  const items = args.map(
    (arg) => `{${cppString(arg.key)}, ${cppString(arg.type)}, ${arg.optional === true}}`,
  );
  return `inline constexpr ArgSpec ${name}[] = {${items.join(', ')}};`;
}

function cppCalls(namespace, entries, lines) {
  lines.push(`namespace ${namespace}_args {`);
  for (const entry of entries) {
    const declaration = cppArgs(constantName(entry.name), entry.args);
    if (declaration) lines.push(declaration);
  }
  lines.push(`}  // namespace ${namespace}_args`);
  lines.push('');
  lines.push(`namespace ${namespace} {`);
  for (const entry of entries) {
    const id = constantName(entry.name);
    const args = entry.args.length ? `${namespace}_args::${id}` : 'std::span<const ArgSpec>{}';
    lines.push(
      `inline constexpr CallSpec ${id}{${cppString(entry.name)}, ${args}, ${entry.built !== false}};`,
    );
  }
  lines.push(`}  // namespace ${namespace}`);
  lines.push('');
}

export function generateCpp(list) {
  const records = list.records ?? {};
  const lines = [];
  lines.push(
    '// Generated from protocol/protocol.json by protocol/generate.mjs: edit the list, not this file.',
  );
  lines.push('#pragma once');
  lines.push('');
  lines.push('#include <array>');
  lines.push('#include <span>');
  lines.push('#include <string_view>');
  lines.push('');
  lines.push('namespace zarvel::protocol {');
  lines.push('');
  lines.push('struct ArgSpec {');
  lines.push('  std::string_view key;');
  lines.push(
    '  std::string_view type;  // text, int, uint, bool, list<T>, map<T>, a record; T? may be null',
  );
  lines.push('  bool optional;          // may be absent or null');
  lines.push('};');
  lines.push('');
  lines.push('// A host command or a shell operation with its arguments in reading order.');
  lines.push('struct CallSpec {');
  lines.push('  std::string_view name;');
  lines.push('  std::span<const ArgSpec> args;');
  lines.push('  bool built;  // false: listed for the UI, not registered by the host yet');
  lines.push('};');
  lines.push('');
  lines.push('struct RecordSpec {');
  lines.push('  std::string_view name;');
  lines.push('  std::span<const ArgSpec> fields;');
  lines.push('};');
  lines.push('');
  lines.push('struct ErrorCodeSpec {');
  lines.push('  std::string_view code;');
  lines.push('  std::string_view message;  // the host text; {name} stands for vars member name');
  lines.push('  std::span<const std::string_view> vars;');
  lines.push('};');
  lines.push('');
  cppCalls('command', list.commands, lines);
  lines.push(`inline constexpr std::array<const CallSpec*, ${list.commands.length}> kCommands = {`);
  for (const command of list.commands) lines.push(`    &command::${constantName(command.name)},`);
  lines.push('};');
  lines.push('');
  cppCalls('shell_op', list.shellOperations, lines);
  lines.push(
    `inline constexpr std::array<const CallSpec*, ${list.shellOperations.length}> kShellOperations = {`,
  );
  for (const operation of list.shellOperations)
    lines.push(`    &shell_op::${constantName(operation.name)},`);
  lines.push('};');
  lines.push('');
  lines.push('namespace record_fields {');
  for (const [name, fields] of Object.entries(records))
    lines.push(cppArgs(constantName(name), fields));
  lines.push('}  // namespace record_fields');
  lines.push('');
  lines.push(
    `inline constexpr std::array<RecordSpec, ${Object.keys(records).length}> kRecords = {{`,
  );
  for (const name of Object.keys(records))
    lines.push(`    {${cppString(name)}, record_fields::${constantName(name)}},`);
  lines.push('}};');
  lines.push('');
  for (const [namespace, events] of [
    ['event', list.events],
    ['shell_event', list.shellEvents],
  ]) {
    lines.push(`namespace ${namespace} {`);
    for (const event of events)
      lines.push(
        `inline constexpr const char* ${constantName(event.id)} = ${cppString(event.name)};`,
      );
    lines.push(`}  // namespace ${namespace}`);
    lines.push('');
  }
  lines.push('namespace error_vars {');
  for (const error of list.errorCodes)
    lines.push(
      `inline constexpr std::string_view ${constantName(error.code)}[] = {${error.vars.map(cppString).join(', ')}};`,
    );
  lines.push('}  // namespace error_vars');
  lines.push('');
  lines.push('namespace error_code {');
  for (const error of list.errorCodes)
    lines.push(
      `inline constexpr ErrorCodeSpec ${constantName(error.code)}{${cppString(error.code)}, ${cppString(error.message)}, error_vars::${constantName(error.code)}};`,
    );
  lines.push('}  // namespace error_code');
  lines.push('');
  lines.push(
    `inline constexpr std::array<const ErrorCodeSpec*, ${list.errorCodes.length}> kErrorCodes = {`,
  );
  for (const error of list.errorCodes) lines.push(`    &error_code::${constantName(error.code)},`);
  lines.push('};');
  lines.push('');
  lines.push('}  // namespace zarvel::protocol');
  lines.push('');
  lines.push('namespace zarvel::io_op {');
  for (const operation of list.ioOperations)
    lines.push(
      `inline constexpr std::string_view ${constantName(operation.id)} = ${cppString(operation.id)};`,
    );
  lines.push('}  // namespace zarvel::io_op');
  lines.push('');
  lines.push('namespace zarvel::protocol {');
  lines.push(
    `inline constexpr std::array<std::string_view, ${list.ioOperations.length}> kIoOperations = {`,
  );
  for (const operation of list.ioOperations)
    lines.push(`    io_op::${constantName(operation.id)},`);
  lines.push('};');
  lines.push('}  // namespace zarvel::protocol');
  lines.push('');
  return lines.join('\n');
}

function writeIfChanged(path, text) {
  let old = null;
  try {
    old = readFileSync(path, 'utf8');
  } catch {
    // not written yet
  }
  if (old === text) return;
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
}

function main(argv) {
  const list = loadList();
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, target] = [argv[i], argv[i + 1]];
    if (!target) throw new Error(`${flag} needs a file name`);
    if (flag === '--ts') writeIfChanged(target, generateTs(list));
    else if (flag === '--cpp') writeIfChanged(target, generateCpp(list));
    else if (flag === '--check-ts') {
      if (readFileSync(target, 'utf8') !== generateTs(list)) {
        console.error(
          `${target} is older than protocol/protocol.json: run node protocol/generate.mjs --ts ${target}`,
        );
        process.exit(1);
      }
    } else throw new Error(`unknown flag ${flag}`);
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    main(process.argv.slice(2));
  } catch (error) {
    console.error(error.message);
    process.exit(1);
  }
}
