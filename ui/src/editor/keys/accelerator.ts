// The accelerator text form is shared with the shell's keyboard dispatch.
export {
  chordAccelerator as acceleratorOf,
  isComposing as isImeKeyEvent,
} from '../../settings/accelerator';
import { editorActionMap, resolveBindings } from '../../settings/shortcuts';

/** Format ids of the editor's own shortcuts: the default bindings of the shortcut table. */
export const DEFAULT_EDITOR_SHORTCUTS: Readonly<Record<string, string>> = editorActionMap(
  resolveBindings({}),
);
