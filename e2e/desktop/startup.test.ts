import { writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import {
  Driver,
  HostRejection,
  launchAgain,
  temporaryFolder,
  type Session,
} from "./harness";

let driver: Driver;
const folder = temporaryFolder();
const first = join(folder.path, "first.md");
const second = join(folder.path, "second.md");

beforeAll(async () => {
  writeFileSync(first, "# First\n");
  writeFileSync(second, "# Second\n");
  mkdirSync(join(folder.path, "notes"));
  driver = await Driver.start();
});
afterAll(async () => {
  await driver?.stop();
  folder.remove();
});

async function withSession(
  args: string[],
  body: (session: Session) => Promise<void>,
) {
  const session = await driver.session(args);
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

const openedPaths = (session: Session) =>
  session.execute<string[]>(
    'return Array.from(document.querySelectorAll("[data-testid=opened] li"), (li) => li.textContent)',
  );

test("a file named at start is shown once and then no longer pending", async () => {
  await withSession([first], async (session) => {
    expect(await session.execute("return document.title")).toBe("Zarvel");
    await session.waitFor(
      'return document.querySelectorAll("[data-testid=opened] li").length > 0',
    );
    expect(await openedPaths(session)).toEqual([first]);
    expect(await session.invoke("take_pending_open")).toBeNull();
    expect(
      await session.execute(
        'return document.querySelector("[data-testid=environment]").textContent',
      ),
    ).toBe("desktop");
  });
});

test.each([
  ["a folder", () => join(folder.path, "notes")],
  ["a missing file", () => join(folder.path, "missing.md")],
])("%s named at start leaves nothing pending", async (_, path) => {
  await withSession([path()], async (session) => {
    expect(await session.invoke("take_pending_open")).toBeNull();
    expect(await openedPaths(session)).toEqual([]);
  });
});

test("a second launch hands its file to the running instance", async () => {
  await withSession([], async (session) => {
    const launched = await launchAgain([second]);
    expect(launched.code).toBe(0);
    await session.waitFor(
      'return document.querySelectorAll("[data-testid=opened] li").length > 0',
    );
    expect(await openedPaths(session)).toEqual([second]);
    // Also kept until taken, in case the page was not listening yet.
    expect(await session.invoke("take_pending_open")).toBe(second);
    expect(await session.invoke("take_pending_open")).toBeNull();
  });
});

test.each([
  ["nope", {}, "command nope not found"],
  ["take_pending_open", { ignored: true }, null],
])(
  "command %s answers through the real bridge",
  async (command, args, expected) => {
    await withSession([], async (session) => {
      const outcome = await session
        .invoke(command, args)
        .catch((error: HostRejection) => ({ rejected: error.value }));
      expect(outcome).toEqual(
        expected === null ? null : { rejected: expected },
      );
    });
  },
);
