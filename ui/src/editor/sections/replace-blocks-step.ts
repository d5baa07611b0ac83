import { Fragment, type Node as PMNode, type Schema } from 'prosemirror-model';
import { Step, StepMap, StepResult, type Mappable } from 'prosemirror-transform';

/** One run of top-level blocks (`from`…`to`, positions in the document before the step) and what
 *  takes its place. */
export interface BlockReplacement {
  from: number;
  to: number;
  content: Fragment;
}

/**
 * Replaces several runs of top-level blocks in one step. A replace step per run would check and copy
 * the whole list of top-level blocks once per run; putting the parsed parts of a long document in
 * place replaces dozens of runs at a time in a document of a hundred thousand blocks. The step maps
 * positions as the replace steps of the same runs would, one after the other.
 */
export class ReplaceBlocksStep extends Step {
  /** Ascending, apart, each from the start of a top-level block to the end of one. */
  readonly runs: readonly BlockReplacement[];

  constructor(runs: readonly BlockReplacement[]) {
    super();
    this.runs = [...runs].sort((a, b) => a.from - b.from);
  }

  apply(doc: PMNode): StepResult {
    const children: PMNode[] = [];
    const runs = this.runs;
    let run = 0;
    let pos = 0;
    for (let i = 0; i < doc.childCount || (run < runs.length && runs[run].from === pos);) {
      const next = runs[run];
      if (next && pos === next.from) {
        next.content.forEach((node) => children.push(node));
        while (i < doc.childCount && pos < next.to) pos += doc.child(i++).nodeSize;
        if (pos !== next.to) return StepResult.fail('a replaced run does not end at a block');
        run++;
        continue;
      }
      if (next && pos > next.from)
        return StepResult.fail('a replaced run does not start at a block');
      const child = doc.child(i++);
      children.push(child);
      pos += child.nodeSize;
    }
    if (run !== runs.length) return StepResult.fail('a replaced run lies outside the document');
    try {
      return StepResult.ok(doc.copy(Fragment.fromArray(children)));
    } catch (error) {
      return StepResult.fail(String(error));
    }
  }

  getMap(): StepMap {
    const ranges: number[] = [];
    for (const run of this.runs) ranges.push(run.from, run.to - run.from, run.content.size);
    return new StepMap(ranges);
  }

  invert(doc: PMNode): Step {
    let shift = 0;
    const runs = this.runs.map((run) => {
      const from = run.from + shift;
      shift += run.content.size - (run.to - run.from);
      return { from, to: from + run.content.size, content: doc.slice(run.from, run.to).content };
    });
    return new ReplaceBlocksStep(runs);
  }

  map(mapping: Mappable): Step | null {
    const runs: BlockReplacement[] = [];
    for (const run of this.runs) {
      const from = mapping.mapResult(run.from, 1);
      const to = mapping.mapResult(run.to, -1);
      if (from.deletedAcross && to.deletedAcross) continue;
      if (from.pos > to.pos) continue;
      runs.push({ from: from.pos, to: to.pos, content: run.content });
    }
    return runs.length ? new ReplaceBlocksStep(runs) : null;
  }

  toJSON(): unknown {
    return {
      stepType: 'replaceBlocks',
      runs: this.runs.map((run) => ({ from: run.from, to: run.to, content: run.content.toJSON() })),
    };
  }

  static fromJSON(
    schema: Schema,
    json: { runs: { from: number; to: number; content: unknown }[] },
  ) {
    return new ReplaceBlocksStep(
      json.runs.map((run) => ({
        from: run.from,
        to: run.to,
        content: Fragment.fromJSON(schema, run.content),
      })),
    );
  }
}

Step.jsonID('replaceBlocks', ReplaceBlocksStep);
