import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { sessionForFile, temporaryFolder } from './harness';
import { windowWithTitle } from './shell-close-request';
import { dropFiles, windowOrigin } from './shell-drag-source';

// Files dragged in from a file manager reach the page as paths and a point.

const folder = temporaryFolder();
const first = join(folder.path, 'first note.md');
const second = join(folder.path, '图片.png');

const app = sessionForFile({
  prepare: () => {
    writeFileSync(first, '# dropped\n');
    writeFileSync(second, 'not really a png');
  },
});
afterAll(() => folder.remove());

test('dropped files arrive as their paths with the drop point, and the page stays', async () => {
  const title = `Zarvel drop ${Date.now()}`;
  await app.session.evaluate(
    `const host = window.__zarvelHostAdapter;
     await host.setTitle(args[0]);
     window.drops = [];
     await host.onFilesDropped((drop) => window.drops.push(drop));`,
    title,
  );
  let id: string | null = null;
  for (let attempt = 0; attempt < 100 && !id; attempt++) {
    id = await windowWithTitle(title);
    if (!id) await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const origin = await windowOrigin(id!);

  await dropFiles([first, second], origin.x + 300, origin.y + 200);
  await app.session.waitFor('return window.drops.length > 0', 15000);

  const [drop] =
    await app.session.execute<Array<{ paths: string[]; position: { x: number; y: number } }>>(
      'return window.drops',
    );
  expect(drop.paths).toEqual([first, second]);
  // The view may sit below a menu bar, so only its left edge is the window's.
  expect(drop.position.x).toBe(300);
  expect(drop.position.y).toBeGreaterThan(100);
  expect(drop.position.y).toBeLessThanOrEqual(200);
  expect(await app.session.execute('return location.href')).toBe('zarvel://app/index.html');
});
