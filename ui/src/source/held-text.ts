import { EditorState, type Extension } from '@codemirror/state';

/**
 * The source pane holds exactly the characters it is given: only "\n" breaks
 * lines, so a carriage return that the display form keeps stays a character
 * instead of being folded into a line break.
 */
export const exactLineBreaks: Extension = EditorState.lineSeparator.of('\n');
