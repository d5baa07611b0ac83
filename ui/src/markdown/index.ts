// The Markdown engine of the document UI (Part 7.1): dialect, document model, parsing and serialising.
export { markdownSchema, type MarkdownSchema } from './schema';
export type {
  AlignedTextNode,
  Baseline,
  BaselineResult,
  BlockSpan,
  CalloutNode,
  DetailsBlockNode,
  DraftText,
  FrontMatter,
  MarkdownStyle,
  MathStyle,
  QuoteCalloutNode,
  RawNode,
  RawPreview,
  SanitizeMode,
  SanitizeOptions,
} from './types';
