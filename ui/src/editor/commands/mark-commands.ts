import { toggleMark } from 'prosemirror-commands';
import type { Command } from 'prosemirror-state';
import { marks } from '../schema-types';

export const boldCommand: Command = toggleMark(marks.strong);
export const italicCommand: Command = toggleMark(marks.em);
export const underlineCommand: Command = toggleMark(marks.underline);
export const strikeCommand: Command = toggleMark(marks.strike);
export const codeMarkCommand: Command = toggleMark(marks.code);
