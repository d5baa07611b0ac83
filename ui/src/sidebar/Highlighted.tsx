import { splitByRanges, type MatchRange } from './text-match';

/** A text with its matched ranges marked. */
export function Highlighted({ text, ranges }: { text: string; ranges: readonly MatchRange[] }) {
  return (
    <>
      {splitByRanges(text, ranges).map((piece, index) =>
        piece.hit ? (
          <mark key={index} className="md-sidebar-hit">
            {piece.text}
          </mark>
        ) : (
          <span key={index}>{piece.text}</span>
        ),
      )}
    </>
  );
}
