// The accelerator text form is shared with the shell's keyboard dispatch.
export {
  chordAccelerator as acceleratorOf,
  isComposing as isImeKeyEvent,
} from '../../settings/accelerator';

/** Format ids of the editor's own shortcuts. */
export const DEFAULT_EDITOR_SHORTCUTS: Readonly<Record<string, string>> = {
  'Mod+1': 'heading-1',
  'Mod+2': 'heading-2',
  'Mod+3': 'heading-3',
  'Mod+4': 'heading-4',
  'Mod+5': 'heading-5',
  'Mod+6': 'heading-6',
  'Mod+0': 'paragraph',
  'Mod+B': 'bold',
  'Mod+I': 'italic',
  'Mod+U': 'underline',
  'Mod+Shift+X': 'strike',
  'Mod+E': 'code',
  'Mod+K': 'link',
  'Mod+Shift+Q': 'quote',
  'Mod+Shift+8': 'bullet-list',
  'Mod+Shift+9': 'ordered-list',
  'Mod+Shift+7': 'task-list',
  'Mod+Shift+K': 'code-block',
  'Mod+Shift+T': 'table',
  'Mod+Shift+R': 'clear',
};
