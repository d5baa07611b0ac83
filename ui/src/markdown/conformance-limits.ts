// CommonMark examples whose meaning the dialect cannot keep when a document is written back, with the
// reason. These are limits of the document model or of the dialect's extensions, not faults.

const SAME_MARK_NESTED =
  'emphasis or strong emphasis nested in itself: a mark cannot contain itself, so the inner one merges into the outer';
const MARK_ORDER =
  'marks are nested by the length of their runs, so a different nesting of runs of one length is written in that order';
const LITERAL_AUTOLINKS =
  'literal autolinks (www., http://, https://, e-mail addresses) are links in this dialect; the reference reads them as text';

export const KNOWN_MEANING_LIMITS: Record<number, string> = {
  25: 'a leading no-break space is written as the character itself; the reference parser trims it from the paragraph (JavaScript trim), micromark keeps it',
  369: SAME_MARK_NESTED,
  373: SAME_MARK_NESTED,
  389: SAME_MARK_NESTED,
  407: SAME_MARK_NESTED,
  408: SAME_MARK_NESTED,
  409: SAME_MARK_NESTED,
  417: SAME_MARK_NESTED,
  418: SAME_MARK_NESTED,
  419: SAME_MARK_NESTED,
  425: SAME_MARK_NESTED,
  426: SAME_MARK_NESTED,
  427: SAME_MARK_NESTED,
  432: SAME_MARK_NESTED,
  433: MARK_ORDER,
  461: SAME_MARK_NESTED,
  463: SAME_MARK_NESTED,
  464: SAME_MARK_NESTED,
  465: SAME_MARK_NESTED,
  466: SAME_MARK_NESTED,
  468: SAME_MARK_NESTED,
  602: LITERAL_AUTOLINKS,
  608: LITERAL_AUTOLINKS,
  611: LITERAL_AUTOLINKS,
  612: LITERAL_AUTOLINKS,
};
