import { toggleMark } from 'prosemirror-commands';
import type { Command } from 'prosemirror-state';
import { marks } from '../core/schema-types';
import {
  clearFormattingCommand,
  headingCommand,
  paragraphCommand,
  quoteCommand,
} from './block-commands';
import { codeBlockCommand } from './code-block';
import { ruleCommand, tableCommand, type TableSize } from './insert-commands';
import { listCommand, taskListCommand } from './list-commands';

const MARK_COMMANDS: Readonly<Record<string, Command>> = {
  bold: toggleMark(marks.strong),
  italic: toggleMark(marks.em),
  underline: toggleMark(marks.underline),
  strike: toggleMark(marks.strike),
  code: toggleMark(marks.code),
};

/** Format ids as the menu, the toolbar and the shortcut table name them. */
export const FORMAT_IDS = [
  'heading-1',
  'heading-2',
  'heading-3',
  'heading-4',
  'heading-5',
  'heading-6',
  'paragraph',
  'bold',
  'italic',
  'underline',
  'strike',
  'code',
  'quote',
  'bullet-list',
  'ordered-list',
  'task-list',
  'code-block',
  'table',
  'rule',
  'clear',
] as const;

export type FormatId = (typeof FORMAT_IDS)[number];

/** The command for a format id, or null for an unknown id ("link" is separate). */
export function formatCommand(id: string, params?: TableSize): Command | null {
  const heading = /^heading-([1-6])$/.exec(id);
  if (heading) return headingCommand(Number(heading[1]));
  if (Object.prototype.hasOwnProperty.call(MARK_COMMANDS, id)) return MARK_COMMANDS[id];
  switch (id) {
    case 'paragraph':
      return paragraphCommand;
    case 'quote':
      return quoteCommand;
    case 'bullet-list':
      return listCommand('bullet');
    case 'ordered-list':
      return listCommand('ordered');
    case 'task-list':
      return taskListCommand;
    case 'code-block':
      return codeBlockCommand;
    case 'table':
      return tableCommand(params);
    case 'rule':
      return ruleCommand;
    case 'clear':
      return clearFormattingCommand;
    default:
      return null;
  }
}
