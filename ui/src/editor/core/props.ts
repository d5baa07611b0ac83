import type { Previews } from '../../render/previews/index';
import type { Translate } from '../../settings/translate';
import type { CaretAnchor } from '../layout/caret-anchor';
import type { LinkPrompt } from '../commands/link-command';
import type { NodeViewFactories } from '../views/node-view-registry';

export type EditorMode = 'edit' | 'browse';

/**
 * Everything the rich editor is given; all but `initialText` optional.
 * Callbacks are read on use, so changing them needs no new editor.
 */
export interface RichEditorProps {
  /** The body text; read once, when the editor is created. */
  initialText: string;
  onChange?: () => void;
  onCaretChange?: (anchor: CaretAnchor | null) => void;
  mode?: EditorMode;
  autoFocus?: boolean;
  /** Stores a pasted or dropped image; without it image files are not imported. */
  saveImage?: (file: File) => Promise<string | null>;
  readClipboardImage?: () => Promise<File | null>;
  onOpenLink?: (href: string) => void;
  /** The user's shortcut table (accelerator → format id); the editor's defaults otherwise. */
  shortcuts?: () => ReadonlyMap<string, string> | Record<string, string>;
  claimedShortcuts?: () => ReadonlySet<string> | readonly string[];
  codeCommentKey?: string;
  onParseFailure?: () => void;
  /** The shell's translate function; the interface language's table otherwise. */
  messages?: Translate;
  /** Per node type views; node types without one render plainly. */
  nodeViews?: NodeViewFactories;
  /** Asks for a link address; the page's prompt box otherwise. */
  prompt?: LinkPrompt;
  /** Draws formulas, diagrams and charts; one with the default engines otherwise. */
  previews?: Previews;
  /** Resolves an image source to a URL (now or later); the source itself otherwise. */
  imageSrc?: (source: string, callback: (url: string) => void) => void;
  /** Opens the note a wiki link or embed names. */
  onOpenNote?: (target: string, anchor: string | null) => void;
  /** Note names offered after `[[`; no suggestions without them. */
  noteNames?: () => readonly string[];
  /** Told when a code block cannot do what was asked ("noLineComment"). */
  onCodeHint?: (hint: 'noLineComment') => void;
}
