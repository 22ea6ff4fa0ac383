// Browser test of zivor-board: starts the board, opens its page in headless Chromium, plays a
// game by clicks against the engine until it ends, checks that a taken square is refused,
// takes back, saves and loads a PSQ record, and keeps screenshots.
//
//   node --test board.test.mjs            (from tests/webboard/browser, after npm ci)
// Settings (environment): ZIVOR_BOARD the zivor-board program (default build/webboard/zivor-board),
// ZIVOR_CHROMIUM the browser (default: chromium on PATH), ZIVOR_SCREENSHOT_DIR where the
// screenshots go (default build/).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const boardProgram = process.env.ZIVOR_BOARD || path.join(root, "build/webboard/zivor-board");
const shotDir = process.env.ZIVOR_SCREENSHOT_DIR || path.join(root, "build");

// The browser: the setting, or chromium found on PATH.
function findChromium() {
  if (process.env.ZIVOR_CHROMIUM) return process.env.ZIVOR_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", "command -v " + name]).toString().trim();
    } catch (e) {
      // not this name
    }
  }
  throw new Error("no chromium on PATH: install Debian's chromium or set ZIVOR_CHROMIUM");
}

let board = null;
let boardUrl = "";
let context = null;
let profile = "";

// Starts zivor-board on a free port and resolves to the address it prints.
function startBoard() {
  return new Promise((resolve, reject) => {
    board = spawn(boardProgram, ["--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    board.on("error", reject);
    board.on("exit", (code) => reject(new Error("zivor-board exited with " + code + ": " + out)));
    board.stdout.on("data", (chunk) => {
      out += chunk;
      const found = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) resolve(found[0]);
    });
  });
}

before(async () => {
  boardUrl = await startBoard();
  profile = mkdtempSync(path.join(tmpdir(), "zivor-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  // Chromium's sandbox refuses to run as root; as any other user it stays on.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  // A browser that cannot start fails the whole test.
  context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    args,
    acceptDownloads: true,
    viewport: { width: 1200, height: 760 },
  });
});

after(async () => {
  if (context) await context.close();
  if (board) {
    board.removeAllListeners("exit");
    board.kill("SIGTERM");
  }
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// The page's game as the server holds it.
async function state(page) {
  return page.evaluate(async () => {
    const reply = await fetch("/api/games/" + sessionStorage.getItem("zivor-game"));
    return reply.json();
  });
}

// Waits until the page shows a game whose engine is not thinking.
async function settled(page) {
  await page.waitForFunction(() => document.body.dataset.thinking === "no", null, {
    timeout: 30000,
  });
  return state(page);
}

// Clicks square (x, y) of the canvas board.
async function clickSquare(page, x, y) {
  const box = await page.locator("#board").boundingBox();
  const margin = 36, width = 640;
  const cell = (width - 2 * margin) / 19;
  const scale = box.width / width;
  await page.mouse.click(box.x + (margin + x * cell) * scale, box.y + (margin + y * cell) * scale);
}

// The person's next square: the first empty one of a spiral around the centre.
function nextSquare(moves) {
  const taken = new Set(moves.map((m) => m.x + "," + m.y));
  for (let r = 0; r < 20; r++)
    for (let dy = -r; dy <= r; dy++)
      for (let dx = -r; dx <= r; dx++) {
        const x = 10 + dx, y = 10 + dy;
        if (Math.max(Math.abs(dx), Math.abs(dy)) !== r || x < 0 || y < 0 || x > 19 || y > 19)
          continue;
        if (!taken.has(x + "," + y)) return [x, y];
      }
  return null;
}

test("a game by clicks against the engine, refusals, take back and PSQ", async () => {
  const page = await context.newPage();
  const pageErrors = [];
  page.on("pageerror", (e) => pageErrors.push(e.message));
  await page.goto(boardUrl);
  await page.locator("#engine-side").selectOption("o");
  await page.locator("#move-seconds").fill("0");
  await page.locator("#new-button").click();
  let game = await settled(page);
  assert.equal(game.moves.length, 0);
  assert.equal(game.engineSide, "o");
  assert.equal(game.moveSeconds, 0);

  // Play until the game is decided: each click is answered by the engine.
  for (let turn = 0; turn < 200 && !game.result; turn++) {
    const [x, y] = nextSquare(game.moves);
    const before = game.moves.length;
    await clickSquare(page, x, y);
    await page.waitForFunction((n) => Number(document.body.dataset.moves) > n, before);
    game = await settled(page);
    assert.equal(game.engineError, null);
    assert.deepEqual([game.moves[before].x, game.moves[before].y], [x, y]);
    assert.equal(game.moves[before].by, "person");
    if (!game.result) {
      assert.equal(game.moves.length, before + 2);
      assert.equal(game.moves[before + 1].by, "engine");
    }
  }
  assert.ok(game.result, "the game should end within 200 clicks");
  await page.waitForFunction(() => document.body.dataset.over === "yes");
  assert.match(await page.locator("#status").textContent(), /Game over: (x|o) wins|draw/);
  assert.equal(await page.locator("#moves tbody tr").count(), game.moves.length);
  mkdirSync(shotDir, { recursive: true });
  await page.screenshot({ path: path.join(shotDir, "board-finished.png") });

  // A click on a taken square is refused with a message and changes nothing.
  await page.locator("#take-back").click();
  game = await settled(page);
  await page.waitForFunction((n) => Number(document.body.dataset.moves) === n, game.moves.length);
  assert.equal(game.result, null);
  const count = game.moves.length;
  await clickSquare(page, game.moves[0].x, game.moves[0].y);
  await page.locator("#error").filter({ hasText: "taken" }).waitFor();
  assert.equal((await state(page)).moves.length, count);

  // Take back the last pair.
  await page.locator("#take-back").click();
  await page.waitForFunction((n) => Number(document.body.dataset.moves) === n, count - 2);
  game = await settled(page);
  assert.equal(game.moves.length, count - 2);
  assert.equal(game.toMove, "x");

  // Save the game as a PSQ record.
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.locator("#save-psq").click(),
  ]);
  const saved = readFileSync(await download.path(), "utf8");
  const lines = saved.split("\r\n");
  assert.equal(lines[0], "Piskvorky 20x20, 11:11, 0");
  assert.equal(lines[1], `${game.moves[0].x + 1},${game.moves[0].y + 1},${game.moves[0].ms}`);
  const savedMoves = game.moves.map((m) => [m.x, m.y]);

  // Start afresh, then load the record back.
  await page.locator("#engine-side").selectOption("none");
  await page.locator("#new-button").click();
  await page.waitForFunction(() => document.body.dataset.moves === "0");
  const file = path.join(profile, "game.psq");
  writeFileSync(file, saved);
  await page.locator("#load-psq").setInputFiles(file);
  await page.waitForFunction((n) => Number(document.body.dataset.moves) === n, savedMoves.length);
  game = await state(page);
  assert.deepEqual(game.moves.map((m) => [m.x, m.y]), savedMoves);

  // A file that is no record is refused with a message.
  writeFileSync(file, "not a game\n");
  await page.locator("#load-psq").setInputFiles(file);
  await page.locator("#error").filter({ hasText: "PSQ" }).waitFor();
  assert.equal((await state(page)).moves.length, savedMoves.length);

  // Numbers on, for the picture of a position in play.
  await page.locator("#show-numbers").check();
  await page.screenshot({ path: path.join(shotDir, "board.png") });
  assert.deepEqual(pageErrors, []);
});
