// The Markdown engine of the document UI: dialect, document model, parsing and serialising.
export { markdownSchema, type MarkdownSchema } from './schema';
export { splitFrontMatter, assembleDocumentText, frontMatterLineCount } from './front-matter';
export { parseMarkdownTree, postProcessTree } from './parse';
export { markdownToDocument, treeToDocument } from './to-document';
export { plainText, type TextBearingNode } from './plain-text';
export { documentToTree, blockToTree } from './to-tree';
export { renderMarkdown, renderTree, blockMarkdown } from './serialize';
export { detectMarkdownStyle, styleKey } from './style';
export { buildBaseline, baselineFromTree, serializeIncremental, MAX_LCS_CELLS } from './baseline';
export {
  buildBaselineGuarded,
  guardedParse,
  moduleParseWorker,
  parseWorkerAt,
  parseDeadline,
  PARSE_DEADLINE_BASE_MS,
  PARSE_DEADLINE_PER_KIB_MS,
  type GuardedOpenResult,
  type GuardedParseOptions,
  type GuardedParseResult,
  type ParseWorker,
  type WorkerMessage,
  type WorkerReply,
} from './guarded-parse';
export {
  abandonSection,
  expandAllSections,
  expandParsedSection,
  expandSection,
  isPendingSection,
  lazyBaseline,
  prepareLongText,
  pendingUnitText,
  LAZY_MIN_CHARS,
  SLICE_INDEX_CHARS,
  UNIT_PARSE_LIMIT_CHARS,
  type ParsedText,
  type UnitText,
} from './lazy-sections';
export { ParsePool, poolSize, type PoolOutcome, type PoolSource } from './parse-pool';
export {
  blocksStoodFor,
  holdsFarParts,
  expandPlaceholder,
  foldBlocks,
  renewRun,
  isFoldable,
  isRun,
  parseInsideRun,
  parsePartOfRun,
  pendingPlaceholders,
  runParts,
  unfoldEverything,
  unfoldRun,
  RUN_MAX_CHARS,
} from './section-runs';
export { sanitizeHtml } from './sanitize';
export { blockSums, renewedBlockSums, changedBlocks, type ChangedBlocks } from './block-sums';
export {
  htmlImagePreview,
  htmlBlockPreview,
  fontTagStyle,
  isModelViewerElement,
} from './html-preview';
export { pairInlineTags, type PairRole } from './inline-pairs';
export {
  NormalizedLineIndex,
  caretToSourcePosition,
  caretInEntry,
  sourcePositionToBlock,
  linePrefixLength,
  textKey,
  type BlockIndexEntry,
  type BlockKind,
  type BlockPosition,
  type CaretAnchor,
  type SourcePosition,
} from './line-index';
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
