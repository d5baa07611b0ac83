import { translate } from '../settings/translate';
import type { ExportKind } from './types';

/** A file-type filter of a native dialog; the extension "*" matches every file. */
export interface DialogFilter {
  name: string;
  extensions: string[];
}

/** Extensions of the files the editor opens as text, Markdown first. */
export const TEXT_EXTENSIONS: readonly string[] = [
  'md', 'markdown', 'mdown', 'mkd', 'txt', 'text', 'log', 'json', 'jsonc', 'json5', 'yaml',
  'yml', 'toml', 'ini', 'cfg', 'conf', 'properties', 'env', 'xml', 'plist', 'csv', 'tsv',
  'jsonl', 'ndjson', 'c', 'h', 'cc', 'cpp', 'cxx', 'hpp', 'hh', 'hxx', 'inl', 'm', 'mm', 'cs',
  'java', 'kt', 'kts', 'scala', 'groovy', 'gradle', 'go', 'rs', 'swift', 'py', 'rb', 'php', 'pl',
  'lua', 'jl', 'dart', 'sql', 'proto', 'ts', 'tsx', 'js', 'jsx', 'mjs', 'cjs', 'vue', 'svelte',
  'astro', 'css', 'scss', 'less', 'sass', 'html', 'htm', 'svg', 'sh', 'bash', 'zsh', 'fish',
  'ps1', 'bat', 'cmd', 'vim', 'el', 's', 'asm', 'rst', 'adoc', 'tex', 'org', 'diff', 'patch',
  'po', 'pot', 'tmx', 'resx', 'reg',
]; // prettier-ignore

export const SAVE_EXTENSIONS: readonly string[] = ['md', 'markdown', 'mdown', 'mkd', 'txt'];

export function openTextFilters(): DialogFilter[] {
  return [
    { name: translate('dialog.textFiles'), extensions: [...TEXT_EXTENSIONS] },
    { name: translate('dialog.allFiles'), extensions: ['*'] },
  ];
}

export function saveDocumentFilters(): DialogFilter[] {
  return [{ name: 'Markdown', extensions: [...SAVE_EXTENSIONS] }];
}

export function exportFilters(kind: ExportKind): DialogFilter[] {
  switch (kind) {
    case 'html':
      return [{ name: translate('export.filterHtml'), extensions: ['html', 'htm'] }];
    case 'pdf':
      return [{ name: translate('export.filterPdf'), extensions: ['pdf'] }];
    case 'png':
      return [{ name: translate('export.filterPng'), extensions: ['png'] }];
    default:
      return [{ name: translate('export.filterDocx'), extensions: ['docx'] }];
  }
}
