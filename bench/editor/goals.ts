// The long-document goals, each with its measured value, its reference (measured in the same run)
// and their ratio, for every engine side by side; and each engine's figures in detail.
import { WARMUP_KEYS, type CaseFigures } from './measure-case';
import type { EngineName } from './engines';
import type { KeySample } from './page-probes';

export interface EngineFigures {
  engine: EngineName;
  cases: CaseFigures[];
  page: { width: number; height: number; idleCallbacks: boolean } | null;
  /** How the program window draws its pages, as it chooses them (none for Chromium). */
  drawing?: string;
  /** Why the engine gave no figures at all. */
  failure: string | null;
}

const MB = 1024 * 1024;

export function percentile(values: number[], p: number): number {
  if (values.length === 0) return Number.NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))];
}

const paint = (keys: KeySample[], p: number) =>
  percentile(
    keys.map((k) => k.toPaint),
    p,
  );
const work = (keys: KeySample[], p: number) =>
  percentile(
    keys.map((k) => k.toWork),
    p,
  );

/** Whole document editable within: 1 s up to 1.4 MB, 1.5 s up to 5 MB, 3 s up to 20 MB. */
export function wholeLimit(bytes: number): number {
  return bytes <= 1.5e6 ? 1000 : bytes <= 5.5e6 ? 1500 : 3000;
}

/** One engine's cell of a goal: met is null where the figure cannot decide it. */
interface Cell {
  value: number;
  /** Null where the goal has no reference. */
  reference: number | null;
  met: boolean | null;
  /** Shown instead of met/NOT met. */
  verdict?: string;
  /** Shown instead of the value. */
  shown?: string;
}

interface Row {
  goal: string;
  /** The body whose figures the row reads. */
  label: string;
  cell(figures: CaseFigures | undefined, engine: EngineName): Cell;
}

// A NaN comes back from the program window as null (its answers are JSON).
const n = (value: number | null | undefined) => (value == null ? Number.NaN : value);
const below = (value: number, limit: number) => Number.isFinite(value) && value < limit;

function rowsFor(cases: CaseFigures[]): Row[] {
  const rows: Row[] = [];
  for (const c of cases) {
    const label = c.label;
    const limit = wholeLimit(c.plan.which.bytes);
    rows.push({
      label,
      goal: `1 open to an editable painted screen, ${label} (< 500)`,
      cell: (f) => {
        const value = n(f?.values.richFirstPaint);
        return { value, reference: n(f?.values.plainFirstPaint), met: below(value, 500) };
      },
    });
    const onDemand = (f: CaseFigures | undefined) => {
      const worst = Math.max(n(f?.values.jumpMiddle), n(f?.values.jumpEnd));
      return { worst, total: n(f?.values.jumpOpen) + worst };
    };
    rows.push({
      label,
      goal: `2 whole document editable, ${label} (< ${limit})`,
      cell: (f) => {
        const a = below(n(f?.values.allParsed), limit);
        const { worst, total } = onDemand(f);
        const b = below(total, limit) && below(worst, 100);
        const value = a ? n(f?.values.allParsed) : total;
        return {
          value,
          reference: n(f?.values.plainFirstPaint),
          met: a || b,
          verdict: a ? 'met (a)' : b ? 'met (b)' : 'NOT met',
        };
      },
    });
    rows.push({
      label,
      goal: `  (a) background parsing done (< ${limit})`,
      cell: (f) => {
        const value = n(f?.values.allParsed);
        const watched = n(f?.values.parseWatched);
        return {
          value,
          reference: n(f?.values.plainFirstPaint),
          met: below(value, limit),
          shown: Number.isNaN(value) && watched > 0 ? `> ${watched}` : undefined,
        };
      },
    });
    rows.push({
      label,
      goal: `  (b) open + worst on-demand wait (< ${limit})`,
      cell: (f) => {
        const { total } = onDemand(f);
        return { value: total, reference: n(f?.values.plainFirstPaint), met: below(total, limit) };
      },
    });
    rows.push({
      label,
      goal: `  (b) worst on-demand wait, middle/end (< 100)`,
      cell: (f) => {
        const { worst } = onDemand(f);
        return { value: worst, reference: null, met: below(worst, 100) };
      },
    });
  }
  for (const c of cases.filter((c) => c.plan.keys > 0)) {
    for (const [editor, name] of [
      ['rich', 'rich editor alone'],
      ['app', 'app, edit mode'],
      ['split', 'app, split mode'],
    ] as const) {
      for (const [p, limit] of [
        [0.5, 16],
        [0.95, 33],
      ] as const) {
        rows.push({
          label: c.label,
          goal: `3 key→paint p${p * 100} ${name}, ${c.label} (< ${limit})`,
          cell: (f) => {
            const value = paint(f?.keys[editor] ?? [], p);
            return { value, reference: paint(f?.keys.plain ?? [], p), met: below(value, limit) };
          },
        });
      }
    }
  }
  const largest = cases.find((c) => c.plan.largest);
  if (largest) {
    rows.push({
      label: largest.label,
      goal: `4 source mode open, ${largest.label} (< 1000)`,
      cell: (f) => {
        const value = n(f?.values.sourceEditable);
        return { value, reference: n(f?.values.plainFirstPaint), met: below(value, 1000) };
      },
    });
    rows.push({
      label: largest.label,
      goal: `5 save after a one-paragraph edit, ${largest.label} (< 300)`,
      cell: (f, engine) => {
        const value = engine === 'Chromium' ? n(f?.values.serialise) : n(f?.values.saveTotal);
        const reference = engine === 'Chromium' ? n(f?.values.plainText) : n(f?.values.hostWrite);
        return { value, reference, met: below(value, 300) };
      },
    });
  }
  for (const c of cases) {
    rows.push({
      label: c.label,
      goal: `6 longest task, open + background parsing, ${c.label} (< 100)`,
      cell: (f) => {
        const value = n(f?.values.richLongestTask);
        return { value, reference: n(f?.values.plainLongestTask), met: below(value, 100) };
      },
    });
  }
  for (const c of cases) {
    rows.push({
      label: c.label,
      goal: `6 longest task, jumps to the middle, the end, a quarter, ${c.label} (< 100)`,
      cell: (f) => {
        const value = n(f?.values.jumpLongestTask);
        return { value, reference: n(f?.values.plainLongestTask), met: below(value, 100) };
      },
    });
  }
  if (largest) {
    rows.push({
      label: largest.label,
      goal: `7 peak JS heap (MB), ${largest.label} (< 1024)`,
      cell: (f) => {
        const value = n(f?.values.richPeakMemory) / MB;
        const reference = n(f?.values.plainPeakMemory) / MB;
        return { value, reference, met: below(value, 1024) };
      },
    });
  }
  return rows;
}

const num = (value: number, width = 7) =>
  (Number.isFinite(value)
    ? Math.abs(value) >= 100
      ? value.toFixed(0)
      : value.toFixed(1)
    : Number.isNaN(value)
      ? 'NaN'
      : '—'
  ).padStart(width);
const ratio = (value: number, reference: number | null) =>
  (reference !== null && Number.isFinite(value) && Number.isFinite(reference) && reference > 0
    ? `×${(value / Math.max(0.1, reference)).toFixed(1)}`
    : '—'
  ).padStart(6);
const verdict = (cell: Cell) =>
  (cell.verdict ?? (cell.met === null ? '?' : cell.met ? 'met' : 'NOT met')).padEnd(8);

/** The final table: goal | each engine's value, reference, ratio and verdict. */
export function printGoalTable(engines: EngineFigures[]): void {
  const cases = engines.find((e) => e.cases.length > 0)?.cases ?? [];
  const rows = rowsFor(cases);
  const width = Math.max(...rows.map((r) => r.goal.length), 10) + 1;
  const head = engines
    .map((e) => `${e.engine.padEnd(9)}  value      ref   ratio  met     `)
    .join('| ');
  console.log(
    '\nlong-document goals: measured value (ms unless said), reference, ratio value/reference',
  );
  console.log(`${'goal'.padEnd(width)}| ${head}`);
  console.log('-'.repeat(width + head.length + 2));
  for (const row of rows) {
    const cells = engines.map((e) => {
      const cell = row.cell(
        e.cases.find((c) => c.label === row.label),
        e.engine,
      );
      const reference = cell.reference === null ? '—'.padStart(7) : num(cell.reference);
      const value = cell.shown?.padStart(16) ?? num(cell.value, 16);
      return `${value} ${reference} ${ratio(cell.value, cell.reference)}  ${verdict(cell)}`;
    });
    console.log(`${row.goal.padEnd(width)}| ${cells.join('| ')}`);
  }
  console.log(
    '  references: 1, 2, 4 the bare CodeMirror view opening the same text; 3 bare CodeMirror typing',
  );
  console.log(
    '  in the same place; 5 Chromium: CodeMirror giving its whole text as one string, WebKitGTK: the',
  );
  console.log(
    "  host's write of the same text to another file alone; 6 the same probe while CodeMirror opens;",
  );
  console.log('  7 the same memory figure while CodeMirror opens.');
  console.log(
    '  2: met by (a) background parsing done in time, or by (b) open + worst on-demand wait in time',
  );
  console.log('  with that wait itself under 100 ms; the value shown is the figure that counted.');
  console.log(
    "  3: 'rich editor alone' is the editor over the page once the parsing watch of 1 and 2 ended;",
  );
  console.log(
    "  'app' rows type into the application itself, right after it opened the file (its background",
  );
  console.log('  parsing still running), in edit mode and in split mode (a session each).');
  for (const e of engines) {
    const method = e.cases.find((c) => c.taskMethod !== null)?.taskMethod;
    const memory = e.cases.find((c) => c.memoryWhat)?.memoryWhat;
    console.log(
      `  ${e.engine}: 5 ${e.engine === 'Chromium' ? 'is the serialisation against the baseline' : "is the application's save (serialise + the host's write and fsync + taking the new baseline)"}; 6 from ${method === 'longtask' ? "'longtask' entries (0: none over 50 ms)" : method === 'frames' ? "the largest gap between frames, a heartbeat (no 'longtask' entries here)" : 'no figures'}; 7 is ${memory ?? 'not available'}.`,
    );
  }
}

/** Each engine's figures, case by case, with the notes of what failed. */
export function printDetails(e: EngineFigures): void {
  const page = e.page
    ? `page ${e.page.width}×${e.page.height}, idle callbacks ${e.page.idleCallbacks ? 'yes' : 'no'}`
    : 'page ?';
  const drawing = e.drawing ? `, ${e.drawing}` : '';
  console.log(`\n${e.engine} (${page}${drawing})${e.failure ? `: no figures, ${e.failure}` : ''}`);
  if (e.cases.length === 0) return;
  console.log(
    '  rich open: first opening in the page; jump open: a second one, then the middle and the end;',
  );
  console.log(
    '  nodes: top-level nodes at the first paint (far parts fold into runs); pending: unparsed parts',
  );
  console.log(
    '  body                nodes pending   CM open   rich open  all parsed  jump: open / middle / end  longest task rich / CM',
  );
  for (const c of e.cases) {
    const v = c.values;
    console.log(
      `  ${c.label.padEnd(17)} ${num(n(v.nodes), 7)} ${num(n(v.pendingAtPaint), 7)} ${num(n(v.plainFirstPaint), 9)} ${num(n(v.richFirstPaint), 11)} ${Number.isNaN(n(v.allParsed)) && n(v.parseWatched) > 0 ? `> ${v.parseWatched}`.padStart(11) : num(n(v.allParsed), 11)}  ${num(n(v.jumpOpen), 10)} /${num(n(v.jumpMiddle))} /${num(n(v.jumpEnd))} ${num(n(v.richLongestTask), 13)} /${num(n(v.plainLongestTask))}`,
    );
  }
  for (const c of e.cases.filter((c) => c.plan.keys > 0)) {
    const line = (name: string, keys: KeySample[]) =>
      `${name} ${num(paint(keys, 0.5), 5)} /${num(paint(keys, 0.95), 5)} (work ${num(work(keys, 0.5), 5)}${keys.length < c.plan.keys ? `; ${keys.length} keys` : ''})`;
    console.log(
      `  ${c.label}: up to ${c.plan.keys} keys each after ${WARMUP_KEYS} not counted (${c.plan.typingCapMs / 1000} s at most), key→paint p50/p95 ms: ${line('rich editor', c.keys.rich)}  ${line('CodeMirror', c.keys.plain)}`,
    );
    console.log(
      `  ${c.label}: in the application: ${line('split mode', c.keys.split)}  ${line('edit mode', c.keys.app)}; the source pane had the keys ${num(n(c.values.splitSourceAfter), 5)} ms after the last one`,
    );
  }
  for (const c of e.cases.filter((c) => c.plan.largest)) {
    const v = c.values;
    console.log(
      `  ${c.label}: source editor editable ${num(n(v.sourceEditable), 5)} ms; serialise after an edit ${num(n(v.serialise), 5)} ms (replaced ${num(n(v.serialiseReplaced), 3)} chars of the original); CodeMirror text as one string ${num(n(v.plainText), 5)} ms`,
    );
    if (e.engine === 'WebKitGTK')
      console.log(
        `  ${c.label}: application save ${num(n(v.saveTotal), 5)} ms = serialise ${num(n(v.saveSerialise), 5)} + host write and fsync ${num(n(v.saveWrite), 5)} + new baseline ${num(n(v.saveRest), 5)}; host write of the same text alone ${num(n(v.hostWrite), 5)} ms`,
      );
    console.log(
      `  ${c.label}: peak ${c.memoryWhat ?? 'memory: not available'}: rich ${num(n(v.richPeakMemory) / MB, 5)} MB (${num(n(v.richMemoryBefore) / MB, 5)} MB before opening, ${num(n(v.richMemoryParsed) / MB, 5)} MB once parsed), CodeMirror ${num(n(v.plainPeakMemory) / MB, 5)} MB (${num(n(v.plainMemoryBefore) / MB, 5)} MB before)`,
    );
  }
  for (const c of e.cases) for (const note of c.notes) console.log(`  ${c.label}: ${note}`);
}
