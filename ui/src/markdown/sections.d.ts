/** Offsets at which `body` may be cut into independently parsed sections; empty when it must be parsed whole. */
export function sectionStarts(body: string): number[];

/** The cuts of `body`, and whether nothing is left open at its end. */
export function sectionPlan(body: string): { starts: number[]; closedAtEnd: boolean };
