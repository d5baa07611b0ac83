import type { Root } from 'mdast';

/** Parses a body into the libraries' syntax tree, before the dialect's own passes. */
export function parseSyntaxTree(body: string): Root;

/** The whole text in one parse, as the libraries make it (the reference for the sectioned parse). */
export function parseWhole(body: string): Root;
