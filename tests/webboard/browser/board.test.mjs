// Browser test of zivor-board: starts the board, opens its page in headless Chromium and uses
// it as a player does: a game by clicks against the engine to its end, the engine taking the
// side it is asked to play, a loaded record on the engine's turn, stepping through a game,
// the labels, refusals, take back, saving and loading PSQ records, the clock and resigning,
// the engine's analysis (start, live updates, following the steps, stop) and a hint, the
// engine's words in plain terms, and the layout on a phone; keeps screenshots.
//
//   node --test board.test.mjs            (from tests/webboard/browser, after npm ci)
// Settings (environment): ZIVOR_BOARD the zivor-board program (default build/webboard/zivor-board),
// ZIVOR_FAKE_BRAIN the tests' analysing engine (default build/tests/zivor-fake-brain),
// ZIVOR_CHROMIUM the browser (default: chromium on PATH), ZIVOR_SCREENSHOT_DIR where the
// screenshots go (default build/).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const boardProgram = process.env.ZIVOR_BOARD || path.join(root, "build/webboard/zivor-board");
const fakeBrain = process.env.ZIVOR_FAKE_BRAIN || path.join(root, "build/tests/zivor-fake-brain");
const shotDir = process.env.ZIVOR_SCREENSHOT_DIR || path.join(root, "build");
// Generous: a loaded machine may be slow to start the browser or to run the engine.
const Wait = 60000;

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

const boards = [];
let boardUrl = "";   // the board with the real engine
let slowUrl = "";    // a board whose engine waits for the gate file, then plays the first empty square
let analysisUrl = ""; // a board whose analysing engine is the fake one, which deepens by itself
let gate = "";
let context = null;
let profile = "";

// Starts zivor-board on a free port with the given arguments and resolves to the address it
// prints.
function startBoard(args) {
  return new Promise((resolve, reject) => {
    const board = spawn(boardProgram, ["--port", "0", ...args], { stdio: ["ignore", "pipe", "inherit"] });
    boards.push(board);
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
  profile = mkdtempSync(path.join(tmpdir(), "zivor-chromium-"));
  const slowEngine = path.join(profile, "slow-engine");
  gate = path.join(profile, "gate");
  writeFileSync(slowEngine, `#!/bin/sh
while [ ! -e '${gate}' ]; do sleep 0.05; done
awk '{ i = index($0, "."); if (i && !done) { printf "%d,%d\\r\\n", i - 1, NR - 1; done = 1 } }' Plocha.dat > Tah.dat
printf '  3.[ 0, 0]  1000 ms...slow and steady\\r\\n' > msg.dat
`);
  chmodSync(slowEngine, 0o755);
  boardUrl = await startBoard([]);
  slowUrl = await startBoard(["--engine", slowEngine]);
  analysisUrl = await startBoard(["--brain", fakeBrain]);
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
  context = await chromium.launchPersistentContext(profile + "/profile", {
    executablePath: findChromium(),
    headless: true,
    args,
    acceptDownloads: true,
    viewport: { width: 1200, height: 840 },
  });
  context.setDefaultTimeout(Wait);
  mkdirSync(shotDir, { recursive: true });
});

after(async () => {
  if (context) await context.close();
  for (const board of boards) {
    board.removeAllListeners("exit");
    board.kill("SIGTERM");
  }
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// A new page on a board with no script errors so far, and the list that collects them.
async function open(url) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.moves !== undefined);
  return { page, errors };
}

// The page's game as the server holds it.
async function state(page) {
  return page.evaluate(async () => {
    const reply = await fetch("/api/games/" + sessionStorage.getItem("zivor-game"));
    return reply.json();
  });
}

// Waits until the page shows a game whose engine is not thinking.
async function settled(page) {
  await page.waitForFunction(() => document.body.dataset.thinking === "no");
  return state(page);
}

// Waits until the page shows a game of n moves.
async function movesShown(page, n) {
  await page.waitForFunction((n) => Number(document.body.dataset.moves) === n, n);
}

// Starts a new game from the form, on the board and by the rule chosen (20 x 20 freestyle
// unless given).
async function newGame(page, engineSide, seconds, size = 20, rule = "freestyle") {
  await page.locator("#engine-side").selectOption(engineSide);
  await page.locator("#move-seconds").fill(String(seconds));
  await page.locator("#size").selectOption(String(size));
  await page.locator("#rule").selectOption(rule);
  const before = (await state(page)).id;
  await page.locator("#new-button").click();
  await page.waitForFunction((id) => sessionStorage.getItem("zivor-game") !== id, before);
  return settled(page);
}

// Where square (x, y) lies on the screen.
async function squarePoint(page, x, y) {
  const box = await page.locator("#board").boundingBox();
  const p = await page.evaluate(([x, y]) => window.zivorBoard.point(x, y), [x, y]);
  return { x: box.x + p.x, y: box.y + p.y };
}

// Clicks square (x, y) of the canvas board.
async function clickSquare(page, x, y) {
  const p = await squarePoint(page, x, y);
  await page.mouse.click(p.x, p.y);
}

// The colour the canvas shows at the centre of square (x, y), or off it by a fraction of a
// square: [r, g, b].
async function pixel(page, x, y, dx = 0, dy = 0) {
  return page.evaluate(([x, y, dx, dy]) => {
    const canvas = document.getElementById("board");
    const p = window.zivorBoard.point(x, y);
    const c = window.zivorBoard.geometry().cell;
    const scale = canvas.width / canvas.clientWidth;
    const d = canvas.getContext("2d").getImageData(Math.round((p.x + dx * c) * scale),
      Math.round((p.y + dy * c) * scale), 1, 1).data;
    return [d[0], d[1], d[2]];
  }, [x, y, dx, dy]);
}

// Loads a PSQ record of the given moves (0-based squares) into the page's game.
async function loadMoves(page, name, moves) {
  const file = path.join(profile, name);
  writeFileSync(file, "Piskvorky 20x20, 11:11, 0\r\n" + moves.map(([x, y]) => `${x + 1},${y + 1},0\r\n`).join(""));
  await page.locator("#load-psq").setInputFiles(file);
  await movesShown(page, moves.length);
}

// Asserts that no two of the labels drawn on the board overlap (with a pixel to spare) and
// that each lies on the board.
async function labelsApart(page) {
  const [boxes, size] = await page.evaluate(() => [window.zivorBoard.labels(), window.zivorBoard.geometry().size]);
  assert.ok(boxes.length >= 40, "labels drawn: " + boxes.length);
  for (const a of boxes) {
    assert.ok(a.left >= 0 && a.top >= 0 && a.right <= size && a.bottom <= size, JSON.stringify(a));
    for (const b of boxes) {
      if (a === b) continue;
      const apart = a.right + 1 <= b.left || b.right + 1 <= a.left || a.bottom + 1 <= b.top || b.bottom + 1 <= a.top;
      assert.ok(apart, "labels overlap: " + JSON.stringify([a, b]));
    }
  }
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

test("a game by clicks against the engine: the result names the winner; refusals, take back and PSQ", async () => {
  const { page, errors } = await open(boardUrl);
  // A new tab starts a game with the form's defaults: the full search at 2 s a move.
  let game = await state(page);
  assert.equal(game.search, "full");
  assert.equal(game.moveSeconds, 2);
  assert.match(await page.locator("#players").textContent(), /engine: full search, 2 s a move/);
  game = await newGame(page, "o", 0);
  assert.equal(game.moves.length, 0);
  assert.equal(game.engineSide, "o");
  assert.equal(game.moveSeconds, 0);
  assert.equal(game.search, "full");
  const players = await page.locator("#players").textContent();
  assert.match(players, /Black \(x\), moves first: you/);
  assert.match(players, /White \(o\): the engine/);
  assert.match(await page.locator("#status").textContent(), /Your move: you play black \(x\)/);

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
  const result = await page.locator("#status").textContent();
  if (game.result.winner === "o") assert.match(result, /^The engine wins: it has \d+ in a row as white \(o\)/);
  else if (game.result.winner === "x") assert.match(result, /^You win: black \(x\) has \d+ in a row/);
  else assert.match(result, /^Draw/);
  assert.equal(await page.locator("#moves tbody tr").count(), game.moves.length);
  // The engine's line is its status text in plain words, not the whole log line with the move
  // and time; its own words stay in the tooltip.
  const engineLast = game.moves.filter((m) => m.by === "engine").pop();
  const engineText = await page.locator("#engine-text").textContent();
  if (engineLast.status) {
    assert.match(engineText, /^Engine: ./);
    assert.equal(await page.locator("#engine-text").getAttribute("title"), "The engine's own words: " + engineLast.status);
    assert.doesNotMatch(engineText, /depth \d+ score|nps|Val=|\bpv\b/);
  } else {
    assert.equal(engineText, "");
  }
  assert.doesNotMatch(engineText, / ms\.\.\./);
  await page.locator("#show-numbers").check();
  await page.screenshot({ path: path.join(shotDir, "board-finished.png") });
  await page.locator("#show-numbers").uncheck();

  // A click on a taken square is refused with a message and changes nothing.
  await page.locator("#take-back").click();
  game = await settled(page);
  await movesShown(page, game.moves.length);
  assert.equal(game.result, null);
  const count = game.moves.length;
  await clickSquare(page, game.moves[0].x, game.moves[0].y);
  await page.locator("#error").filter({ hasText: "taken" }).waitFor();
  assert.equal((await state(page)).moves.length, count);

  // Take back the last pair.
  await page.locator("#take-back").click();
  await movesShown(page, count - 2);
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
  await newGame(page, "none", 0);
  const file = path.join(profile, "game.psq");
  writeFileSync(file, saved);
  await page.locator("#load-psq").setInputFiles(file);
  await movesShown(page, savedMoves.length);
  game = await state(page);
  assert.deepEqual(game.moves.map((m) => [m.x, m.y]), savedMoves);

  // A file that is no record is refused with a message.
  writeFileSync(file, "not a game\n");
  await page.locator("#load-psq").setInputFiles(file);
  await page.locator("#error").filter({ hasText: "PSQ" }).waitFor();
  assert.equal((await state(page)).moves.length, savedMoves.length);
  assert.deepEqual(errors, []);
  await page.close();
});

test("a 15 x 15 renju game from the form: its board and labels, and black's forbidden move loses", async () => {
  const { page, errors } = await open(boardUrl);
  let game = await newGame(page, "none", 0, 15, "renju");
  assert.equal(game.size, 15);
  assert.equal(game.rule, "renju");
  assert.match(await page.locator("#players").textContent(), /15 × 15, renju/);
  assert.equal(await page.locator("#board").getAttribute("aria-label"), "15 by 15 board, renju");
  await page.locator("#labels").selectOption("letters");
  assert.match(await page.locator("#labels option[value=letters]").textContent(), /^A–O and 1–15/);
  // Black's double three at 7,7, after white's answers far away (the last on the board's last
  // square, which the move list names in the letters chosen), is a forbidden move.
  const moves = [[8, 7], [1, 1], [9, 7], [1, 3], [7, 8], [1, 5], [7, 9], [14, 14], [7, 7]];
  for (let i = 0; i < moves.length; i++) {
    await clickSquare(page, moves[i][0], moves[i][1]);
    await movesShown(page, i + 1);
  }
  assert.match(await page.locator("#moves tbody").textContent(), /O1/);
  game = await settled(page);
  assert.equal(game.result.winner, "o");
  assert.equal(game.result.end, "forbidden");
  await page.waitForFunction(() => document.body.dataset.over === "yes");
  assert.equal(await page.locator("#status").textContent(),
    "White wins: black played a forbidden move at H8.");
  await page.screenshot({ path: path.join(shotDir, "board-renju.png") });
  await page.locator("#labels").selectOption("numbers");
  // The next new game offers the same board and rule.
  assert.equal(await page.locator("#size").inputValue(), "15");
  assert.equal(await page.locator("#rule").inputValue(), "renju");
  assert.deepEqual(errors, []);
  await page.close();
});

test("the engine takes the side it is asked to play and plays it from then on", async () => {
  const { page, errors } = await open(boardUrl);
  await newGame(page, "none", 0);
  assert.match(await page.locator("#players").textContent(), /the engine plays a side when asked/);
  await page.locator("#engine-move").click();
  await movesShown(page, 1);
  let game = await settled(page);
  assert.equal(game.engineSide, "x");
  assert.match(await page.locator("#players").textContent(), /Black \(x\), moves first: the engine/);
  assert.match(await page.locator("#status").textContent(), /Your move: you play white \(o\)/);
  // The person's stones are answered without asking, move after move.
  for (let turn = 0; turn < 2; turn++) {
    const [x, y] = nextSquare(game.moves);
    const before = game.moves.length;
    await clickSquare(page, x, y);
    await movesShown(page, before + 2);
    game = await settled(page);
    assert.equal(game.moves[before].by, "person");
    assert.equal(game.moves[before + 1].by, "engine");
    assert.equal(game.moves[before + 1].side, "x");
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test("a loaded record with the engine to move gets its move", async () => {
  const { page, errors } = await open(boardUrl);
  await newGame(page, "o", 0);
  const file = path.join(profile, "half.psq");
  writeFileSync(file, "Piskvorky 20x20, 11:11, 0\r\n11,11,0\r\n12,11,0\r\n11,12,0\r\n");
  await page.locator("#load-psq").setInputFiles(file);
  await movesShown(page, 4);
  const game = await settled(page);
  assert.equal(game.moves[3].by, "engine");
  assert.equal(game.moves[3].side, "o");
  assert.equal(game.toMove, "x");
  assert.deepEqual(errors, []);
  await page.close();
});

test("clicks while the engine thinks play nothing and leave no message behind", async () => {
  const { page, errors } = await open(slowUrl);
  let game = await newGame(page, "o", 60);
  await clickSquare(page, 10, 10);
  await page.waitForFunction(() => document.body.dataset.thinking === "yes");
  // The engine answers only once the gate opens, after these clicks.
  for (const [x, y] of [[5, 5], [6, 6], [7, 7]]) await clickSquare(page, x, y);
  writeFileSync(gate, "");
  await movesShown(page, 2);
  game = await settled(page);
  assert.deepEqual(game.moves.map((m) => [m.x, m.y]), [[10, 10], [0, 0]]);
  assert.equal(await page.locator("#error").isHidden(), true);
  // The engine's line shows its status text alone.
  assert.equal(await page.locator("#engine-text").textContent(), "Engine: slow and steady");
  assert.equal(await page.locator("#moves tbody tr").nth(1).locator("td").nth(4).textContent(), "slow and steady");
  // On the person's turn a stone of the side to move follows the mouse over empty squares.
  const wood = await pixel(page, 12, 12);
  const p = await squarePoint(page, 12, 12);
  await page.mouse.move(p.x, p.y);
  const preview = await pixel(page, 12, 12);
  assert.ok(preview[0] < wood[0] - 40, `a faint black stone under the mouse: ${wood} -> ${preview}`);
  assert.equal((await state(page)).moves.length, 2);

  // A second tab on the same game has not seen the engine start thinking: its click is
  // refused with "wait for its move", and that message goes once the engine's move is in.
  rmSync(gate);
  const other = await open(slowUrl);
  await other.page.evaluate((id) => sessionStorage.setItem("zivor-game", id), game.id);
  await other.page.reload();
  await movesShown(other.page, 2);
  await clickSquare(page, 12, 12);
  await page.waitForFunction(() => document.body.dataset.thinking === "yes");
  await clickSquare(other.page, 5, 5);
  await other.page.locator("#error").filter({ hasText: "wait for its move" }).waitFor();
  writeFileSync(gate, "");
  await movesShown(other.page, 4);
  await other.page.locator("#error").waitFor({ state: "hidden" });
  assert.deepEqual((await state(page)).moves.map((m) => [m.x, m.y]), [[10, 10], [0, 0], [12, 12], [1, 0]]);
  assert.deepEqual(errors, []);
  assert.deepEqual(other.errors, []);
  await other.page.close();
  await page.close();
});

test("stepping through a game with the buttons and the arrow keys leaves the game as it is", async () => {
  const { page, errors } = await open(boardUrl);
  await newGame(page, "none", 0);
  const file = path.join(profile, "steps.psq");
  writeFileSync(file, "Piskvorky 20x20, 11:11, 0\r\n10,10,0\r\n11,10,0\r\n10,11,0\r\n11,11,0\r\n10,12,0\r\n");
  await page.locator("#load-psq").setInputFiles(file);
  await movesShown(page, 5);
  const view = () => page.evaluate(() => document.body.dataset.view);
  assert.equal(await view(), "live");
  assert.equal(await page.locator("#forward").isDisabled(), true);
  await page.locator("#first").click();
  assert.equal(await view(), "0");
  assert.match(await page.locator("#status").textContent(), /Showing move 0 of 5/);
  assert.equal(await page.locator("#step-text").textContent(), "0 / 5");
  // The board shows the empty square where the first stone stands in the game.
  const empty = await pixel(page, 9, 9);
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  assert.equal(await view(), "2");
  assert.notDeepEqual(await pixel(page, 9, 9), empty);
  await page.locator("#back").click();
  assert.equal(await view(), "1");
  await page.locator("#forward").click();
  await page.locator("#forward").click();
  assert.equal(await view(), "3");
  assert.equal(await page.locator("#moves tbody tr.current td").first().textContent(), "3.");
  // A click on the board while viewing plays nothing.
  await clickSquare(page, 0, 0);
  await page.keyboard.press("ArrowLeft");
  assert.equal(await view(), "2");
  await page.keyboard.press("Home");
  assert.equal(await view(), "0");
  await page.keyboard.press("End");
  assert.equal(await view(), "live");
  await page.locator("#first").click();
  await page.locator("#last").click();
  assert.equal(await view(), "live");
  const game = await state(page);
  assert.equal(game.moves.length, 5);
  assert.equal(game.result, null);
  assert.match(await page.locator("#status").textContent(), /White \(o\) to move/);
  assert.deepEqual(errors, []);
  await page.close();
});

test("the labels: 0-19 as the exchange files or A-T with 1-20, kept on reload, legible on a phone", async () => {
  const { page, errors } = await open(boardUrl);
  await newGame(page, "none", 0);
  const file = path.join(profile, "labels.psq");
  writeFileSync(file, "Piskvorky 20x20, 11:11, 0\r\n10,10,0\r\n1,20,0\r\n20,1,0\r\n");
  await page.locator("#load-psq").setInputFiles(file);
  await movesShown(page, 3);
  const squares = () => page.locator("#moves tbody tr td:nth-child(3)").allTextContents();
  assert.deepEqual(await squares(), ["9,9", "0,19", "19,0"]);
  await page.locator("#labels").selectOption("letters");
  assert.deepEqual(await squares(), ["J11", "A1", "T20"]);
  await page.reload();
  await movesShown(page, 3);
  assert.equal(await page.locator("#labels").inputValue(), "letters");
  assert.deepEqual(await squares(), ["J11", "A1", "T20"]);
  await page.locator("#show-numbers").check();
  await page.screenshot({ path: path.join(shotDir, "board-letters.png") });

  // A phone: the board fills the narrow screen and keeps its labels.
  await page.setViewportSize({ width: 390, height: 800 });
  await page.waitForFunction(() => document.getElementById("board").clientWidth < 400);
  const box = await page.locator("#board").boundingBox();
  assert.ok(box.width >= 360 && box.x >= 0 && box.x + box.width <= 390, JSON.stringify(box));
  await page.evaluate(() => window.dispatchEvent(new Event("resize")));
  await page.screenshot({ path: path.join(shotDir, "board-phone.png") });
  await page.locator("#labels").selectOption("numbers");
  assert.deepEqual(await squares(), ["9,9", "0,19", "19,0"]);
  // The page has its own icon.
  assert.equal(await page.locator("link[rel=icon]").getAttribute("href"), "/favicon.svg");
  const icon = await page.evaluate(async () => {
    const reply = await fetch("/favicon.svg");
    return [reply.status, reply.headers.get("content-type")];
  });
  assert.deepEqual(icon, [200, "image/svg+xml"]);
  assert.deepEqual(errors, []);
  await page.close();
});

test("analysis: the engine thinks on the position shown, reports as it goes, follows the steps and stops; a hint", async () => {
  const { page, errors } = await open(analysisUrl);
  await newGame(page, "none", 2);
  // Five stones, white to move; the fake engine's lines start on the empty squares of row 8
  // nearest the centre: 8,8 9,8 10,8 (its best), 9,8 ... and 10,8 ... .
  await loadMoves(page, "analysis.psq", [[9, 9], [10, 10], [10, 9], [8, 9], [9, 11]]);
  assert.equal(await page.locator("#analysis").isHidden(), true);
  assert.equal(await page.locator("#eval").isHidden(), true);
  const wood = await pixel(page, 9, 8, -0.3, 0.3);

  await page.locator("#analyse").click();
  await page.waitForFunction(() => document.body.dataset.analysis === "running" && Number(document.body.dataset.analysisDepth) >= 2);
  // Live: the depth grows while it thinks.
  const depth = Number(await page.evaluate(() => document.body.dataset.analysisDepth));
  await page.waitForFunction((d) => Number(document.body.dataset.analysisDepth) > d, depth);
  assert.equal(await page.locator("#analyse").textContent(), "Stop analysis");
  const lines = page.locator("#analysis-lines li");
  assert.equal(await lines.count(), 3);
  assert.match(await lines.nth(0).textContent(), /^8,8 9,8 10,8 /);
  assert.match(await page.locator("#analysis-head").textContent(), /white to move · thinking… · depth \d+/);
  // The evaluation bar speaks from the players' view: the fake gives white (to move) 40 a ply.
  await page.waitForFunction(() => Number(document.body.dataset.analysisDepth) >= 16);
  assert.equal(await page.locator("#eval").isVisible(), true);
  assert.equal(await page.locator("#eval-text").textContent(), "White is winning");
  // Its line stands on the board as numbered ghost stones: black's reply at 9,8 darkens it.
  const ghost = await pixel(page, 9, 8, -0.3, 0.3);
  assert.ok(ghost[0] < wood[0] - 40, `a ghost stone on 9,8: ${wood} -> ${ghost}`);
  // The line is written in the chosen labels.
  await page.locator("#labels").selectOption("letters");
  assert.match(await lines.nth(0).textContent(), /^I12 J12 K12 /);
  await page.locator("#labels").selectOption("numbers");
  await page.screenshot({ path: path.join(shotDir, "board-analysis.png") });

  // Stepping back, the engine thinks on the earlier position.
  await page.locator("#back").click();
  await page.waitForFunction(() => document.querySelector("#analysis-head").textContent.includes("black to move") &&
    document.body.dataset.analysis === "running" && Number(document.body.dataset.analysisDepth) >= 1);
  const followed = await page.evaluate(async () => (await fetch("/api/games/" + sessionStorage.getItem("zivor-game") + "/analysis")).json());
  assert.equal(followed.moves, 4);
  assert.equal(followed.toMove, "x");
  await page.locator("#last").click();
  await page.waitForFunction(() => document.querySelector("#analysis-head").textContent.includes("white to move") &&
    document.body.dataset.analysis === "running");

  // Stopped, it gives its choice and leaves its last lines shown.
  await page.locator("#analyse").click();
  await page.waitForFunction(() => document.body.dataset.analysis === "stopped");
  assert.equal(await page.locator("#analyse").textContent(), "Analyse");
  assert.equal(await page.locator("#analysis-note").textContent(), "The engine's choice: 8,8");
  assert.equal(await lines.count(), 3);

  // A hint on a new position: a short think, then one square, ringed on the board.
  await clickSquare(page, 12, 12);
  await movesShown(page, 6);
  await page.waitForFunction(() => document.getElementById("analysis").hidden);
  await page.locator("#hint").click();
  await page.waitForFunction(() => /^\d+,\d+$/.test(document.body.dataset.hint));
  const [hx, hy] = (await page.evaluate(() => document.body.dataset.hint)).split(",").map(Number);
  const game = await state(page);
  assert.ok(!game.moves.some((m) => m.x === hx && m.y === hy), "the hint is an empty square");
  assert.match(await page.locator("#analysis-head").textContent(), new RegExp(`^Hint for black: ${hx},${hy} \\(`));
  assert.equal(game.moves.length, 6);
  assert.deepEqual(errors, []);
  await page.close();
});

test("a game with a clock: each side's time runs on its turn, and resigning ends the game", async () => {
  const { page, errors } = await open(boardUrl);
  await page.locator("#game-seconds").selectOption("60");
  let game = await newGame(page, "o", 0);
  assert.equal(game.gameSeconds, 60);
  const clock = (side) => page.locator(`#players .clock[data-side="${side}"]`);
  assert.match(await clock("x").textContent(), /^[01]:\d\d$/);
  assert.equal(await clock("o").textContent(), "1:00");
  assert.match(await clock("x").getAttribute("class"), /running/);
  await clickSquare(page, 10, 10);
  await movesShown(page, 2);
  game = await settled(page);
  assert.ok(game.clock.x < 60000 && game.clock.o <= 60000, JSON.stringify(game.clock));
  assert.equal(game.clock.running, "x");
  await page.waitForFunction(() => document.querySelector('#players .clock[data-side="x"]').classList.contains("running"));
  // Resigning asks once more.
  await page.locator("#resign").click();
  assert.equal(await page.locator("#resign").textContent(), "Really resign?");
  assert.equal((await state(page)).result, null);
  await page.locator("#resign").click();
  await page.waitForFunction(() => document.body.dataset.over === "yes");
  assert.match(await page.locator("#status").textContent(), /^You resigned: white \(o\) wins\./);
  game = await state(page);
  assert.equal(game.result.end, "resigned");
  assert.equal(game.clock.running, null);
  assert.equal(await page.locator("#resign").isDisabled(), true);
  assert.deepEqual(errors, []);
  await page.close();
});

test("the engine's words: its search lines in plain terms and chosen labels, its remarks in English", async () => {
  const { page, errors } = await open(boardUrl);
  const plain = await page.evaluate(() => {
    const letters = (x, y) => "ABCDEFGHIJKLMNOPQRST"[x] + (20 - y);
    const say = (text, side) => window.zivorBoard.explainStatus(text, side, letters, null).plain;
    return [
      say("depth 9 score +35 nodes 812345 nps 410k pv 9,10 10,10", "o"),
      say("depth 12 score -M21 nodes 5000 nps 1k pv 1,1", "x"),
      say("depth 8 score +420 nodes 2000000 nps 350k threats pv 0,19", "x"),
      say("Val=   320 (1/1/9)", "x"),
      say("WIN fours seq 3 Chro chro.", "o"),
      say("Zdar!", "x"),
      say("book 9,9", "x"),
      say("slow and steady", "x"),
    ];
  });
  assert.deepEqual(plain, [
    "looked 9 moves ahead (812k positions, 410k a second): even; its line: J10 K10",
    "looked 12 moves ahead (5k positions, 1k a second): white has a forced win in sight (21 moves ahead); its line: B19",
    "looked 8 moves ahead (2.0M positions, 350k a second): black is clearly better, a win by threats; its line: A1",
    "the classic search rates its move +320 (good for black); no other move was as good; it searched 9 moves",
    "sees a forced win by fours, 3 moves long “Oink oink.” (on its way to win)",
    "“Hi!” (its greeting)",
    "plays J11 from its opening book",
    "slow and steady",
  ]);
  // Every remark the engine can make has its English.
  const source = readFileSync(path.join(root, "runwide/ZivorConst.cpp"), "utf8");
  const remarks = [...source.matchAll(/^\s*"[^"]*",\s*\/\/ (.*)$/gm)].map((m) => m[1].trim());
  assert.ok(remarks.length >= 80, "remarks found: " + remarks.length);
  const missing = await page.evaluate((list) => list.filter((r) => !window.zivorBoard.translateRemark(r)), remarks);
  assert.deepEqual(missing, []);
  assert.deepEqual(errors, []);
  await page.close();
});

test("a phone: the board fits with readable labels and no tap highlight, big stones on request, analysis", async () => {
  const { page, errors } = await open(analysisUrl);
  await page.setViewportSize({ width: 390, height: 844 });
  await newGame(page, "o", 0);
  await loadMoves(page, "phone.psq", [[9, 9], [10, 10], [10, 9]]);
  await settled(page);
  const box = await page.locator("#board").boundingBox();
  assert.ok(box.width >= 360 && box.x >= 0 && box.x + box.width <= 390, JSON.stringify(box));
  const fit = await page.evaluate(() => window.zivorBoard.geometry());
  assert.ok(fit.font >= 10, JSON.stringify(fit));
  for (const choice of ["letters", "numbers"]) {
    await page.locator("#labels").selectOption(choice);
    await labelsApart(page);
  }
  // A tap tints nothing: the board marks the stone itself.
  const tint = await page.evaluate(() => getComputedStyle(document.getElementById("board")).webkitTapHighlightColor);
  assert.equal(tint, "rgba(0, 0, 0, 0)");
  await page.screenshot({ path: path.join(shotDir, "board-phone-game.png") });

  // Big stones: the board grows wider than the screen and scrolls; a tap still plays its square.
  assert.equal(await page.locator("#zoom-choice").isVisible(), true);
  await page.locator("#zoom").check();
  const big = await page.evaluate(() => window.zivorBoard.geometry());
  assert.ok(2 * big.stone >= 22, "stones " + 2 * big.stone + " px wide");
  await labelsApart(page);
  const game = await state(page);
  const [x, y] = nextSquare(game.moves);
  const p = await squarePoint(page, x, y);
  assert.ok(p.x > 0 && p.x < 390, "the square is in sight: " + JSON.stringify(p));
  const before = game.moves.length;
  await clickSquare(page, x, y);
  await movesShown(page, before + 2);
  const after = await settled(page);
  assert.deepEqual([after.moves[before].x, after.moves[before].y], [x, y]);
  await page.screenshot({ path: path.join(shotDir, "board-phone-big.png") });
  await page.locator("#zoom").uncheck();

  await page.locator("#analyse").click();
  await page.waitForFunction(() => document.body.dataset.analysis === "running" && Number(document.body.dataset.analysisDepth) >= 16);
  await page.screenshot({ path: path.join(shotDir, "board-phone-analysis.png"), fullPage: true });
  await page.locator("#analyse").click();
  await page.waitForFunction(() => document.body.dataset.analysis === "stopped");
  assert.deepEqual(errors, []);
  await page.close();
});
