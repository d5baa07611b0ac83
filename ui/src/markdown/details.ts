// HTML `<details>` groups: an opening HTML block, the blocks inside, and a closing `</details>` block.
import type { Html, RootContent } from 'mdast';
import type { DetailsBlockNode } from './types';

const OPEN_TAG = /<details(?=[\s/>])[^>]*>/gi;
const CLOSE_TAG = /<\/details\s*>/gi;

function countMatches(re: RegExp, text: string): number {
  re.lastIndex = 0;
  let n = 0;
  while (re.exec(text)) n++;
  return n;
}

function balanceOf(html: string): number {
  return countMatches(OPEN_TAG, html) - countMatches(CLOSE_TAG, html);
}

function opensGroup(node: RootContent): node is Html {
  return node.type === 'html' && /^\s*<details/i.test(node.value) && balanceOf(node.value) > 0;
}

/** Index of the sibling that closes the group opened at `start`, or -1 when it does not close properly. */
function closingIndex(siblings: RootContent[], start: number): number {
  let balance = balanceOf((siblings[start] as Html).value);
  for (let i = start + 1; i < siblings.length; i++) {
    const node = siblings[i];
    if (node.type !== 'html') continue;
    balance += balanceOf(node.value);
    if (balance <= 0)
      return /^\s*<\/details\s*>\s*$/i.test(node.value) && node.value.trim() === '</details>'
        ? i
        : -1;
  }
  return -1;
}

function summaryOf(head: string): string {
  const match = /<summary(?=[\s>])[^>]*>([\s\S]*?)<\/summary\s*>/i.exec(head);
  return match ? match[1].trim() : '';
}

function hasOpenAttribute(head: string): boolean {
  const tag = /<details(?=[\s/>])[^>]*>/i.exec(head);
  return !!tag && /\sopen(?=[\s=/>])/i.test(tag[0]);
}

/** Groups `<details>` … `</details>` runs of sibling blocks into details nodes, recursively. */
export function groupDetails(siblings: RootContent[]): RootContent[] {
  const out: RootContent[] = [];
  for (let i = 0; i < siblings.length; i++) {
    const node = siblings[i];
    const end = opensGroup(node) ? closingIndex(siblings, i) : -1;
    if (end < 0) {
      out.push(node);
      continue;
    }
    const head = (node as Html).value.replace(/\r\n/g, '\n');
    const group: DetailsBlockNode = {
      type: 'detailsBlock',
      head,
      close: (siblings[end] as Html).value.trim(),
      summary: summaryOf(head),
      open: hasOpenAttribute(head),
      children: groupDetails(siblings.slice(i + 1, end)),
    };
    // The group spans its opening and closing HTML, so that it has a place in the text as read.
    const from = node.position?.start;
    const to = siblings[end].position?.end;
    if (from && to) group.position = { start: { ...from }, end: { ...to } };
    out.push(group);
    i = end;
  }
  return out;
}
