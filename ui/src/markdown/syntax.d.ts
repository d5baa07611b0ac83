import type { Root } from 'mdast';

/** Parses a body into the libraries' syntax tree, before the dialect's own passes. */
export function parseSyntaxTree(body: string): Root;
