import type { Node as PMNode } from 'prosemirror-model';
import { nodes } from '../core/schema-types';

export interface LinkDefinition {
  url: string;
  title: string | null;
}

export interface DocumentDefinitions {
  links: Map<string, LinkDefinition>;
  /** Footnote labels (normalised) in order of their definitions. */
  footnotes: string[];
}

export function normalizeLabel(label: string): string {
  return label.trim().toLowerCase().replace(/\s+/g, ' ');
}

const unescape = (s: string) => s.replace(/\\([!-/:-@[-`{-~])/g, '$1');

const LINK_DEFINITION =
  /^ {0,3}\[((?:\\.|[^\\\]])+)\]:[ \t]*(<(?:\\.|[^\\>\n])*>|\S+)(?:[ \t]+("(?:\\.|[^\\"])*"|'(?:\\.|[^\\'])*'|\((?:\\.|[^\\)])*\)))?[ \t]*$/;
const FOOTNOTE_DEFINITION = /^ {0,3}\[\^([^\]\s][^\]]*)\]:/;

/** Link and footnote definitions written in the top-level paragraphs and raw blocks. */
export function readDefinitions(doc: PMNode): DocumentDefinitions {
  const links = new Map<string, LinkDefinition>();
  const footnotes: string[] = [];
  doc.forEach((block) => {
    let text: string;
    if (block.type === nodes.paragraph) text = block.textContent;
    else if (block.type === nodes.rawBlock) text = String(block.attrs.value);
    else return;
    for (const line of text.split(/\r?\n/)) {
      const foot = FOOTNOTE_DEFINITION.exec(line);
      if (foot) {
        const label = normalizeLabel(foot[1]);
        if (!footnotes.includes(label)) footnotes.push(label);
        continue;
      }
      const m = LINK_DEFINITION.exec(line);
      if (!m || m[1].startsWith('^')) continue;
      const label = normalizeLabel(m[1]);
      if (links.has(label)) continue;
      let url = m[2];
      if (url.startsWith('<')) url = url.slice(1, -1);
      const title = m[3] ? unescape(m[3].slice(1, -1)) : null;
      links.set(label, { url: unescape(url), title });
    }
  });
  return { links, footnotes };
}
