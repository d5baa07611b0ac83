// When two documents say the same: what the writer cannot tell apart, and what raw nodes only show, is
// not compared.
import { Fragment, Mark, type Node as PMNode } from 'prosemirror-model';

// The writer puts spaces and hard breaks at the edges of emphasis, strong and strikethrough outside them
// (`* a*` would not be emphasis): such marks on them at the edge of a marked stretch are not compared.
const EDGE_MARKS = new Set(['em', 'strong', 'strike']);

/** One character of inline text, or one inline leaf node, with its marks. */
export interface Atom {
  char?: string;
  node?: PMNode;
  marks: readonly Mark[];
}

/** Inline content as characters and leaf nodes. */
export function inlineAtoms(content: Fragment): Atom[] {
  const atoms: Atom[] = [];
  content.forEach((child) => {
    if (child.isText) for (const char of child.text!) atoms.push({ char, marks: child.marks });
    else atoms.push({ node: child, marks: child.marks });
  });
  return atoms;
}

function comparedInline(block: PMNode): Atom[] {
  const atoms = inlineAtoms(block.content);
  const has = (k: number, mark: Mark) => k >= 0 && k < atoms.length && mark.isInSet(atoms[k].marks);
  for (let changed = true; changed;) {
    changed = false;
    atoms.forEach((atom, k) => {
      if (atom.char !== ' ' && atom.char !== '\t' && atom.node?.type.name !== 'hardBreak') return;
      for (const mark of atom.marks) {
        if (!EDGE_MARKS.has(mark.type.name) || (has(k - 1, mark) && has(k + 1, mark))) continue;
        atom.marks = mark.removeFromSet(atom.marks);
        changed = true;
      }
    });
  }
  return atoms;
}

/** Equality of two nodes, ignoring what raw nodes show (footnote numbers and previews follow the whole
 *  text) and emphasis, strong and strikethrough on the spaces and hard breaks at their edges. */
export function sameContent(a: PMNode, b: PMNode): boolean {
  if (a.type !== b.type) return false;
  const { preview: _a, ...attrsA } = a.attrs;
  const { preview: _b, ...attrsB } = b.attrs;
  if (JSON.stringify(attrsA) !== JSON.stringify(attrsB)) return false;
  if (a.inlineContent) {
    const x = comparedInline(a);
    const y = comparedInline(b);
    return (
      x.length === y.length &&
      x.every(
        (atom, k) =>
          Mark.sameSet(atom.marks, y[k].marks) &&
          (atom.char !== undefined
            ? atom.char === y[k].char
            : y[k].node !== undefined && sameContent(atom.node!, y[k].node!)),
      )
    );
  }
  if (a.childCount !== b.childCount) return false;
  for (let i = 0; i < a.childCount; i++) if (!sameContent(a.child(i), b.child(i))) return false;
  return true;
}
