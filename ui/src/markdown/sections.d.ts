/** Offsets at which `body` may be cut into independently parsed sections; empty when it must be parsed whole. */
export function sectionStarts(body: string): number[];
