import type { CaretAnchor } from './caret-anchor';
import type { LinkPrompt } from './commands/link-command';
import type { MessageFunction } from './messages';
import type { NodeViewFactories } from './node-view-registry';

export type EditorMode = 'edit' | 'browse';

export interface ModelViewerSupport {
  enabled(): boolean;
  src(source: string, callback: (url: string) => void): void;
  actions?: unknown;
}

export interface PreviewService {
  render(element: HTMLElement, request: unknown, isCurrent: () => boolean): void;
  dispose(element: HTMLElement): void;
  refresh(element: HTMLElement): void;
}

/** Everything the rich editor is given; all but `initialText` optional. */
export interface RichEditorProps {
  initialText: string;
  onChange?: () => void;
  onCaretChange?: (anchor: CaretAnchor | null) => void;
  mode?: EditorMode;
  autoFocus?: boolean;
  imageSrc?: (source: string, callback: (url: string) => void) => void;
  modelViewer?: ModelViewerSupport;
  saveImage?: (file: File) => Promise<string | null>;
  readClipboardImage?: () => Promise<File | null>;
  onOpenLink?: (href: string) => void;
  previews?: PreviewService;
  shortcuts?: () => ReadonlyMap<string, string> | Record<string, string>;
  claimedShortcuts?: () => ReadonlySet<string> | readonly string[];
  codeCommentKey?: string;
  onCodeHint?: (hint: string) => void;
  noteNames?: () => string[];
  onOpenNote?: (target: string, anchor: string | null) => void;
  onParseFailure?: () => void;
  /** The shell's message function; the editor's own Chinese table otherwise. */
  messages?: MessageFunction;
  /** Per node type views; node types without one render plainly. */
  nodeViews?: NodeViewFactories;
  /** Asks for a link address; the page's prompt box otherwise. */
  prompt?: LinkPrompt;
}
