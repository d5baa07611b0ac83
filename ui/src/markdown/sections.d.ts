/** Offsets at which `body` may be cut into independently parsed sections; empty when it must be parsed whole. */
export function sectionStarts(body: string): number[];

/** The cuts of `body`, and whether nothing is left open at its end. */
export function sectionPlan(body: string): { starts: number[]; closedAtEnd: boolean };

/** Offsets of the lines in `from`…`to` that follow a blank line (or stand at `from`) with nothing open. */
export function freshLineStarts(body: string, from: number, to: number): number[];
