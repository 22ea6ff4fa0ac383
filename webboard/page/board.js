// The board page: draws the game the server holds, sends the person's clicks and commands to
// its JSON API, polls the game while the engine thinks, steps through the moves for viewing,
// runs the clocks, and shows the engine's analysis and hints for the position shown.
"use strict";

const Letters = "ABCDEFGHIJKLMNOPQRST";
// Most moves of the engine's line drawn as numbered ghost stones.
const GhostMoves = 10;
// Stones at least this wide (CSS px) on a phone, with the big-stones choice.
const PhoneStone = 22;
const canvas = document.getElementById("board");
const context = canvas.getContext("2d");
const statusLine = document.getElementById("status");
const errorBox = document.getElementById("error");
let game = null;         // the last state the server sent
let pollTimer = null;    // set while the engine thinks, or while a clock that ran out waits for the verdict
let numbers = false;     // whether stones show their move numbers
let labels = localStorage.getItem("zivor-labels") === "letters" ? "letters" : "numbers";
let view = null;         // moves shown while stepping through the game; null: the game as it stands
let hover = null;        // the square under the mouse, [x, y], for the preview of the next stone
let pending = false;     // a request of the person's is on its way
let errorFrom = "";      // what the error box shows: "request", "wait" (the engine thinks), "engine"
let clockAt = 0;         // when the state with the clock came (performance.now())
let analysing = false;   // analysis mode: the engine thinks on the position shown until stopped
let analysis = null;     // the latest analysis the server sent for this page's requests
let analysisKey = "";    // the position of the latest request, as positionKey() gives it
let analysisRequest = 0; // the number of the latest request; answers to older ones are passed over
let analysisTimer = null;
let restartTimer = null;
let hint = null;         // { key, pending } while a hint is asked, { key, square, line } once it came
let resignTimer = null;  // set while the resign button asks once more
let zoomed = false;      // big stones: the board is wider than a narrow screen and scrolls
let drawnLabels = [];    // the label boxes last drawn, for the browser test

// Squares along each side of the board: the game's, or the form's choice before a game.
function sideOf() {
  return game ? game.size : parseInt(document.getElementById("size").value, 10) || 20;
}

// The board's measures in CSS pixels for a board drawn `size` wide: the margin for the labels,
// one square, the stones' radius, the labels' type size and whether every label or every
// other one fits. The margin keeps the labels legible however narrow the board is drawn.
function geometryFor(size) {
  const side = sideOf();
  const guess = (size - 48) / (side - 1);
  const font = Math.max(10, Math.min(14, Math.round(guess * 0.5)));
  context.font = "600 " + font + "px system-ui, sans-serif";
  const labelWidth = context.measureText("20").width;
  const margin = Math.ceil(0.47 * guess + labelWidth + 5);
  const cell = (size - 2 * margin) / (side - 1);
  return { size, margin, cell, font, stone: cell * 0.45, every: labelWidth + 4 > cell ? 2 : 1 };
}

// The measures of the board as it is drawn now.
function geometry() {
  return geometryFor(canvas.clientWidth || 640);
}

// The centre of square (x, y) in CSS pixels from the board's top-left corner.
function point(x, y) {
  const g = geometry();
  return { x: g.margin + x * g.cell, y: g.margin + y * g.cell };
}

// The square under a mouse event, or null off the board.
function squareAt(event) {
  const box = canvas.getBoundingClientRect();
  const g = geometry();
  const x = Math.round((event.clientX - box.left - g.margin) / g.cell);
  const y = Math.round((event.clientY - box.top - g.margin) / g.cell);
  const side = sideOf();
  return x < 0 || y < 0 || x >= side || y >= side ? null : [x, y];
}

// A column's and a row's label, and a square's name, in the chosen labels: 0-19 as the
// exchange files count (on the 20 × 20 board), or letters A-T for the columns and 1-20 from the
// bottom for the rows.
function columnLabel(x) {
  return labels === "letters" ? Letters[x] : String(x);
}
function rowLabel(y) {
  return labels === "letters" ? String(sideOf() - y) : String(y);
}
function squareName(x, y) {
  return labels === "letters" ? Letters[x] + (sideOf() - y) : x + "," + y;
}

// The names of the label choices for the board's side.
function nameLabelChoices() {
  const side = sideOf();
  const options = document.getElementById("labels").options;
  options[0].textContent = "0–" + (side - 1) + (side === 20 ? " (as the exchange files)" : "");
  options[1].textContent = "A–" + Letters[side - 1] + " and 1–" + side + " from the bottom";
}

// "black (x)" or "white (o)"; black is x and moves first.
function sideName(side) {
  return side === "x" ? "black (x)" : "white (o)";
}

// Sends an API request; resolves to the parsed reply, or throws its error message and code.
async function api(method, path, body, raw) {
  const options = { method, headers: {} };
  if (body !== undefined) {
    options.body = raw ? body : JSON.stringify(body);
    options.headers["Content-Type"] = raw ? "text/plain" : "application/json";
  }
  const reply = await fetch(path, options);
  const text = await reply.text();
  let data = null;
  try { data = JSON.parse(text); } catch (e) { data = null; }
  if (!reply.ok) {
    const error = new Error(data && data.message ? data.message : "HTTP " + reply.status);
    error.status = reply.status;
    error.code = data && data.error;
    throw error;
  }
  return data;
}

// Shows an error under the board, or hides the box for an empty message.
function showError(message, from) {
  errorBox.textContent = message || "";
  errorBox.hidden = !message;
  errorFrom = message ? from || "request" : "";
}

// How many of the game's moves the board shows.
function shownCount() {
  if (!game) return 0;
  return view === null ? game.moves.length : Math.min(view, game.moves.length);
}

// The position shown, as the squares of its moves in order: the same text for the same
// position, so an analysis or a hint can be told apart from one of another position.
function positionKey() {
  if (!game) return "";
  return game.id + ":" + game.moves.slice(0, shownCount()).map((m) => m.x + "," + m.y).join(" ");
}

// True when the position shown is decided on the board (five in a row, or full): nothing to
// analyse there.
function shownDecided() {
  return !!(game && game.result && shownCount() === game.moves.length &&
    (game.result.end === "five" || game.result.end === "full"));
}

// True when a click on (x, y) would play the person's stone there.
function playable(x, y) {
  if (!game || pending || game.thinking || game.result || view !== null) return false;
  if (game.toMove === game.engineSide) return false;
  return !game.moves.some((m) => m.x === x && m.y === y);
}

// One stone, whole or (for the preview and the engine's line) faint.
function drawStone(x, y, side, radius, alpha) {
  const p = point(x, y);
  context.globalAlpha = alpha;
  context.beginPath();
  context.arc(p.x, p.y, radius, 0, 2 * Math.PI);
  context.fillStyle = side === "x" ? "#1b1b1b" : "#fbfbf7";
  context.fill();
  context.strokeStyle = "#333";
  context.lineWidth = 1;
  context.stroke();
  context.globalAlpha = 1;
}

// A ring around square (x, y).
function drawRing(x, y, radius, colour, width, dash) {
  const p = point(x, y);
  context.strokeStyle = colour;
  context.lineWidth = width;
  context.setLineDash(dash || []);
  context.beginPath();
  context.arc(p.x, p.y, radius, 0, 2 * Math.PI);
  context.stroke();
  context.setLineDash([]);
}

// Draws the grid with its labels (every other one where they would crowd) and notes where
// each label went.
function drawGrid(g) {
  const c = g.cell;
  const side = sideOf();
  const first = g.margin, end = g.margin + (side - 1) * c;
  context.fillStyle = "#e8c68a";
  context.fillRect(0, 0, g.size, g.size);
  context.strokeStyle = "#6b4e23";
  context.lineWidth = 1;
  context.fillStyle = "#3b2f22";
  context.font = "600 " + g.font + "px system-ui, sans-serif";
  context.textAlign = "center";
  context.textBaseline = "middle";
  drawnLabels = [];
  // The labels stand in the middle of the room that the stones on the edge leave free.
  const edge = (g.margin - g.stone) / 2;
  const label = (text, x, y) => {
    context.fillText(text, x, y);
    const w = context.measureText(text).width;
    drawnLabels.push({ text, left: x - w / 2, right: x + w / 2, top: y - g.font / 2, bottom: y + g.font / 2 });
  };
  for (let i = 0; i < side; i++) {
    const at = g.margin + i * c;
    context.beginPath();
    context.moveTo(first, at);
    context.lineTo(end, at);
    context.moveTo(at, first);
    context.lineTo(at, end);
    context.stroke();
    // With every other label: the even columns (0, A, C, ...) and the rows 0, 2, ... or 1, 3, ...
    // from the bottom, so that row 1 of the letters stays labelled.
    const row = labels === "letters" ? side - 1 - i : i;
    if (i % g.every === 0) {
      label(columnLabel(i), at, edge);
      label(columnLabel(i), at, g.size - edge);
    }
    if (row % g.every === 0) {
      label(rowLabel(i), edge, at);
      label(rowLabel(i), g.size - edge, at);
    }
  }
}

// The analysis or hint that belongs to the position shown, if any.
function shownAnalysis() {
  return analysis && analysisKey === positionKey() ? analysis : null;
}

// Draws the engine's view of the position shown: its best line as numbered ghost stones, its
// best few moves ringed by rank, and the hint.
function drawAnalysis(g) {
  const c = g.cell;
  const a = shownAnalysis();
  if (a && a.lines.length > 0 && !a.hint) {
    const taken = new Set(game.moves.slice(0, shownCount()).map((m) => m.x + "," + m.y));
    let side = a.toMove;
    const line = a.lines[0].moves.slice(0, GhostMoves);
    const ghosts = [];
    for (const [x, y] of line) {
      if (taken.has(x + "," + y)) break;
      taken.add(x + "," + y);
      drawStone(x, y, side, g.stone, 0.45);
      ghosts.push([x, y, side]);
      side = side === "x" ? "o" : "x";
    }
    // Numbered from 1, or with the move numbers shown, on from the position's last move.
    const first = numbers ? shownCount() + 1 : 1;
    context.font = "700 " + Math.round(c * (first + ghosts.length > 100 ? 0.34 : 0.42)) + "px system-ui, sans-serif";
    ghosts.forEach(([x, y, s], i) => {
      const p = point(x, y);
      context.fillStyle = s === "x" ? "#fff" : "#000";
      context.fillText(String(first + i), p.x, p.y + 0.5);
    });
    // The best moves: a blue ring each, and the next best their rank in a badge at the
    // ring's corner, clear of a ghost stone's number.
    context.font = "700 " + Math.max(9, Math.round(c * 0.32)) + "px system-ui, sans-serif";
    a.lines.forEach((l) => {
      if (l.moves.length === 0) return;
      const [x, y] = l.moves[0];
      drawRing(x, y, c * 0.5, "rgba(31, 94, 181, 0.95)", Math.max(2, c * 0.08), l.rank === 1 ? [] : [3, 2]);
      if (l.rank > 1) {
        const p = point(x, y);
        const bx = p.x + c * 0.38, by = p.y - c * 0.38, r = Math.max(5, c * 0.2);
        context.beginPath();
        context.arc(bx, by, r, 0, 2 * Math.PI);
        context.fillStyle = "rgb(31, 94, 181)";
        context.fill();
        context.fillStyle = "#fff";
        context.fillText(String(l.rank), bx, by + 0.5);
      }
    });
  }
  if (hint && hint.square && hint.key === positionKey()) {
    const [x, y] = hint.square;
    drawStone(x, y, shownCount() % 2 === 0 ? "x" : "o", g.stone, 0.35);
    drawRing(x, y, c * 0.5, "#1e8449", Math.max(3, c * 0.12));
  }
}

// Draws the grid, its labels, the stones shown, the last-move mark, the winning line, the
// engine's analysis and hint, and the preview of the next stone. The winning line lies under
// the stones and its rings around them, so the move numbers on them stay readable.
function draw() {
  const g = geometry();
  const scale = window.devicePixelRatio || 1;
  const pixels = Math.round(g.size * scale);
  if (canvas.width !== pixels) {
    canvas.width = pixels;
    canvas.height = pixels;
  }
  context.setTransform(pixels / g.size, 0, 0, pixels / g.size, 0, 0);
  const c = g.cell;
  drawGrid(g);
  if (!game) return;
  const moves = game.moves.slice(0, shownCount());
  const live = moves.length === game.moves.length;
  const line = live && game.result ? game.result.line : [];
  if (line.length > 0) {
    const a = point(line[0][0], line[0][1]), b = point(line[line.length - 1][0], line[line.length - 1][1]);
    context.strokeStyle = "rgba(192, 57, 43, 0.9)";
    context.lineWidth = Math.max(3, c * 0.22);
    context.lineCap = "round";
    context.beginPath();
    context.moveTo(a.x, a.y);
    context.lineTo(b.x, b.y);
    context.stroke();
    context.lineCap = "butt";
  }
  for (const m of moves) drawStone(m.x, m.y, m.side, g.stone, 1);
  for (const [x, y] of line) drawRing(x, y, c * 0.48, "#c0392b", Math.max(2, c * 0.09));
  drawAnalysis(g);
  if (numbers) {
    context.font = "600 " + Math.round(c * (moves.length >= 99 ? 0.36 : 0.44)) + "px system-ui, sans-serif";
    moves.forEach((m, i) => {
      const p = point(m.x, m.y);
      context.fillStyle = m.side === "x" ? "#fff" : "#000";
      context.fillText(String(i + 1), p.x, p.y + 0.5);
    });
  }
  if (moves.length > 0) {
    const last = moves[moves.length - 1];
    const p = point(last.x, last.y);
    if (numbers) {
      drawRing(last.x, last.y, c * 0.48, "#c0392b", 2);
    } else {
      context.beginPath();
      context.fillStyle = "#c0392b";
      context.arc(p.x, p.y, c * 0.14, 0, 2 * Math.PI);
      context.fill();
    }
  }
  if (hover && playable(hover[0], hover[1])) drawStone(hover[0], hover[1], game.toMove, g.stone, 0.45);
  drawStickyRows(g);
}

// On a board wider than the screen, the row labels scrolled out of sight stand again at the
// visible edges, on a strip of wood.
function drawStickyRows(g) {
  const frame = document.getElementById("board-frame");
  if (!frame.classList.contains("zoomed")) return;
  const strip = g.font * 2;
  const side = sideOf();
  const left = frame.scrollLeft, right = left + frame.clientWidth;
  context.font = "600 " + g.font + "px system-ui, sans-serif";
  for (const [from, hidden] of [[left, left > g.margin], [right - strip, right < g.size - g.margin]]) {
    if (!hidden) continue;
    context.fillStyle = "rgba(232, 198, 138, 0.85)";
    context.fillRect(from, g.margin - g.cell / 2, strip, (side - 1) * g.cell + g.cell);
    context.fillStyle = "#3b2f22";
    for (let i = 0; i < side; i++) {
      const row = labels === "letters" ? side - 1 - i : i;
      if (row % g.every !== 0) continue;
      const at = g.margin + i * g.cell, text = rowLabel(i), w = context.measureText(text).width;
      context.fillText(text, from + strip / 2, at);
      drawnLabels.push({ text, left: from + strip / 2 - w / 2, right: from + strip / 2 + w / 2, top: at - g.font / 2, bottom: at + g.font / 2 });
    }
  }
}

// Who plays a side: "you", "the engine", or nobody in particular when the engine plays neither.
function player(side) {
  if (game.engineSide === side) return "the engine";
  return game.engineSide === "none" ? "" : "you";
}

// The sides named for the score's words: "black (you)", "white (the engine)", or the colour.
function sideWho() {
  const who = {};
  for (const side of ["x", "o"]) who[side] = colourName(side) + (player(side) ? " (" + player(side) + ")" : "");
  return who;
}

// "Black (x)" with a capital.
function capital(text) {
  return text[0].toUpperCase() + text.slice(1);
}

// The sentence of a finished game: who won and how.
function describeResult() {
  const { winner, end } = game.result;
  if (!winner) return "Draw: the board is full.";
  const loser = winner === "x" ? "o" : "x";
  const who = player(winner), lost = player(loser);
  if (end === "resigned") {
    if (lost === "you") return "You resigned: " + sideName(winner) + " wins.";
    return capital(sideName(loser)) + " resigned: " + sideName(winner) + " wins.";
  }
  if (end === "time") {
    if (lost === "you") return "You lost on time: " + sideName(winner) + " wins.";
    if (lost === "the engine") return "The engine lost on time: you win as " + sideName(winner) + ".";
    return capital(sideName(loser)) + " ran out of time: " + sideName(winner) + " wins.";
  }
  if (end === "forbidden") {
    // Renju: black's last move was a forbidden one.
    const last = game.moves[game.moves.length - 1];
    const text = "black played a forbidden move at " + squareName(last.x, last.y);
    if (who === "you") return "You win: " + text + ".";
    if (who === "the engine") return "The engine wins: " + text + ".";
    return "White wins: " + text + ".";
  }
  const count = game.result.line.length + " in a row";
  if (who === "you") return "You win: " + sideName(winner) + " has " + count + "!";
  if (who === "the engine") return "The engine wins: it has " + count + " as " + sideName(winner) + ".";
  return capital(sideName(winner)) + " wins with " + count + ".";
}

// The status line: whose turn, the engine thinking, the result with who won, or the move
// shown while stepping through.
function describe() {
  if (!game) return "";
  const n = game.moves.length;
  if (view !== null && view < n)
    return "Showing move " + view + " of " + n + ", for viewing only: End or the last button returns to the game.";
  if (game.result) return describeResult();
  const side = game.toMove;
  if (game.thinking) return "The engine is thinking for " + sideName(side) + "…";
  const who = player(side);
  if (who === "the engine")
    return "The engine's turn (" + sideName(side) + "): ask it again with “Engine, play this side”, or take back.";
  if (who === "you") return "Your move: you play " + sideName(side) + ".";
  return capital(sideName(side)) + " to move.";
}

// What a side has left on the clock now, in milliseconds.
function clockLeft(side) {
  const left = game.clock[side];
  if (game.clock.running !== side) return left;
  return Math.max(0, left - (performance.now() - clockAt));
}

// A clock's time: "4:05", "1:02:03", or with tenths under ten seconds, "0:07.3".
function clockText(ms) {
  const tenths = Math.floor(ms / 100);
  const seconds = Math.floor(tenths / 10);
  const h = Math.floor(seconds / 3600), m = Math.floor(seconds / 60) % 60, s = seconds % 60;
  const two = (n) => String(n).padStart(2, "0");
  let text = (h > 0 ? h + ":" + two(m) : String(m)) + ":" + two(s);
  if (seconds < 10) text += "." + (tenths % 10);
  return text;
}

// Shows the clocks as they run; once the running one is out, asks the server for the verdict.
function tickClocks() {
  if (!game || !game.clock) return;
  for (const side of ["x", "o"]) {
    const shown = document.querySelector('#players .clock[data-side="' + side + '"]');
    if (!shown) continue;
    const left = clockLeft(side);
    shown.textContent = clockText(left);
    shown.classList.toggle("running", game.clock.running === side);
    shown.classList.toggle("low", left < 10000);
  }
  const running = game.clock.running;
  if (running && !game.thinking && clockLeft(running) <= 0 && !pollTimer) pollTimer = setTimeout(poll, 300);
}

// The line above the board: which side is black and moves first, who plays each side, their
// clocks, and the engine's settings.
function describePlayers() {
  const box = document.getElementById("players");
  box.textContent = "";
  for (const side of ["x", "o"]) {
    const part = document.createElement("span");
    const stone = document.createElement("span");
    stone.className = "stone " + side;
    part.appendChild(stone);
    const who = player(side);
    const text = (side === "x" ? "Black (x), moves first" : "White (o)") + (who ? ": " + who : "");
    part.appendChild(document.createTextNode(text));
    if (game.clock) {
      const clock = document.createElement("span");
      clock.className = "clock";
      clock.dataset.side = side;
      clock.title = "what " + colourName(side) + " has left for the game";
      part.appendChild(clock);
    }
    box.appendChild(part);
  }
  if (game.engineSide === "none") {
    const note = document.createElement("span");
    note.textContent = "you play both sides; the engine plays a side when asked";
    box.appendChild(note);
  }
  const search = document.createElement("span");
  search.className = "search";
  search.textContent = game.size + " × " + game.size + ", " + game.rule + "; engine: " +
    (game.search === "full" ? "full search" : "the classic fixed-depth search") + ", " +
    game.moveSeconds + " s a move";
  box.appendChild(search);
  tickClocks();
}

// The engine's words for a move: its status text in plain terms, the raw text kept.
function engineWords(m) {
  const raw = m.status || m.log;
  return { raw, plain: explainStatus(raw, m.side, squareName, sideWho()).plain };
}

// Fills the move list, newest at the bottom, the move shown marked, and the engine's words on
// its latest move.
function listMoves() {
  const body = document.querySelector("#moves tbody");
  body.textContent = "";
  let remark = null;
  const shown = shownCount();
  game.moves.forEach((m, i) => {
    const row = document.createElement("tr");
    const words = m.by === "engine" ? engineWords(m) : { raw: m.log, plain: m.log };
    const cells = [i + 1 + ".", "", squareName(m.x, m.y), String(m.ms), words.plain];
    for (const text of cells) {
      const td = document.createElement("td");
      td.textContent = text;
      row.appendChild(td);
    }
    row.children[4].title = words.raw || "";
    const stone = document.createElement("span");
    stone.className = "stone " + m.side;
    stone.title = sideName(m.side);
    row.children[1].appendChild(stone);
    row.title = (m.by === "engine" ? "the engine" : "a person") + (m.log ? ": " + m.log : "");
    if (i + 1 === shown && view !== null) row.classList.add("current");
    row.addEventListener("click", () => step(i + 1));
    body.appendChild(row);
    // The engine's latest move speaks for it, even when it said nothing.
    if (m.by === "engine") remark = words;
  });
  const current = body.querySelector("tr.current");
  if (current) current.scrollIntoView({ block: "nearest" });
  else body.scrollTop = body.scrollHeight;
  const text = document.getElementById("engine-text");
  text.textContent = remark && remark.plain ? "Engine: " + remark.plain : "";
  text.title = remark && remark.raw ? "The engine's own words: " + remark.raw : "";
}

// The evaluation bar and the analysis panel for the position shown.
function showAnalysis() {
  const a = shownAnalysis();
  const panel = document.getElementById("analysis");
  const bar = document.getElementById("eval");
  const head = document.getElementById("analysis-head");
  const list = document.getElementById("analysis-lines");
  const note = document.getElementById("analysis-note");
  const button = document.getElementById("analyse");
  button.textContent = analysing ? "Stop analysis" : "Analyse";
  button.setAttribute("aria-pressed", analysing ? "true" : "false");
  const hinted = hint && hint.key === positionKey() ? hint : null;
  panel.hidden = !analysing && !(a && !a.hint) && !hinted;
  list.textContent = "";
  note.textContent = "";
  head.textContent = "";
  let best = null;
  if (a && !a.hint && a.lines.length > 0) best = a.lines[0];
  if (hinted && hinted.line) best = hinted.line;
  bar.hidden = !best;
  // Scores are from the view of the side to move in the position shown.
  const toMove = shownCount() % 2 === 0 ? "x" : "o";
  if (best) {
    const words = scoreWords(best.score, best.mate, toMove, sideWho());
    document.getElementById("eval-black").style.width = (100 * blackShare(best.score, best.mate, toMove)).toFixed(1) + "%";
    document.getElementById("eval-text").textContent = capital(words);
    bar.title = "The engine's evaluation of the position shown: " +
      (best.mate ? (best.mate > 0 ? "+M" : "-M") + Math.abs(best.mate) : (best.score > 0 ? "+" : "") + best.score) +
      " for " + colourName(toMove) + ", the side to move";
  }
  if (hinted) {
    head.textContent = hinted.pending ? "Hint: the engine is thinking…" :
      hinted.square ? "Hint for " + colourName(toMove) + ": " +
        squareName(hinted.square[0], hinted.square[1]) + (best ? " (" + scoreWords(best.score, best.mate, toMove, sideWho()) + ")" : "") :
        "No hint: " + (hinted.error || "the engine gave none");
  }
  if (a && !a.hint) {
    const state = a.running ? (a.stopping ? "stopping…" : "thinking…") : a.end === "failed" ? "failed" : "stopped";
    const parts = [colourName(a.toMove) + " to move", state];
    if (a.depth) parts.push("depth " + a.depth);
    if (a.nodes) parts.push(shortCount(a.nodes) + " positions");
    if (a.speed) parts.push(shortCount(a.speed) + " a second");
    if (a.ms) parts.push((a.ms / 1000).toFixed(1) + " s");
    head.textContent = (hinted ? head.textContent + " · " : "") + "Analysis: " + parts.join(" · ");
    head.title = a.said ? "The engine's own words: " + a.said : "";
    for (const l of a.lines) {
      const item = document.createElement("li");
      const moves = document.createElement("span");
      moves.className = "line-moves";
      moves.textContent = l.moves.map(([x, y]) => squareName(x, y)).join(" ");
      const score = document.createElement("span");
      score.className = "line-score";
      score.textContent = scoreWords(l.score, l.mate, a.toMove, null) + ", depth " + l.depth;
      score.title = (l.mate ? (l.mate > 0 ? "+M" : "-M") + Math.abs(l.mate) : (l.score > 0 ? "+" : "") + l.score) +
        " for " + colourName(a.toMove);
      item.append(moves, " ", score);
      list.appendChild(item);
    }
    if (a.error) note.textContent = a.error;
    else if (!a.running && a.best) note.textContent = "The engine's choice: " + squareName(a.best[0], a.best[1]);
    else if (a.lines.length > 0) note.textContent = "On the board: its line as numbered stones, its best moves ringed in blue (the next best dashed, with their rank).";
  } else if (analysing && shownDecided()) {
    head.textContent = "Analysis: nothing to think about, the game is decided on the board.";
  } else if (analysing) {
    head.textContent = "Analysis: starting…";
  }
  document.body.dataset.analysis = !a || a.hint ? (analysing ? "starting" : "off") :
    a.running ? "running" : a.end === "failed" ? "failed" : "stopped";
  document.body.dataset.analysisDepth = a && !a.hint ? String(a.depth) : "0";
  document.body.dataset.hint = hinted ? (hinted.square ? hinted.square.join(",") : hinted.pending ? "pending" : "none") : "";
}

// Shows the game as it is now, at the move chosen for viewing.
function render() {
  nameLabelChoices();
  canvas.setAttribute("aria-label", game.size + " by " + game.size + " board, " + game.rule);
  draw();
  listMoves();
  describePlayers();
  showAnalysis();
  statusLine.textContent = describe();
  statusLine.classList.toggle("thinking", game.thinking);
  canvas.classList.toggle("busy", game.thinking);
  const n = game.moves.length, shown = shownCount();
  document.body.dataset.view = view === null ? "live" : String(view);
  document.getElementById("step-text").textContent = shown + " / " + n;
  document.getElementById("first").disabled = shown === 0;
  document.getElementById("back").disabled = shown === 0;
  document.getElementById("forward").disabled = shown === n;
  document.getElementById("last").disabled = shown === n;
  document.getElementById("engine-move").disabled = game.thinking || !!game.result;
  const yours = game.moves.some((m) => m.side !== game.engineSide);
  document.getElementById("take-back").disabled = game.thinking || !yours;
  document.getElementById("resign").disabled = !!game.result;
  document.getElementById("hint").disabled = shownDecided() || !!(hint && hint.pending);
  // The analysis follows the position shown.
  if (analysing && analysisKey !== positionKey()) restartAnalysis();
}

// Shows the board after the first `to` moves (clamped), or the game as it stands at the end.
function step(to) {
  if (!game) return;
  const n = game.moves.length;
  const k = Math.max(0, Math.min(n, to));
  view = k === n ? null : k;
  render();
}

// Takes a new state from the server and shows it; polls again while the engine thinks.
function show(state) {
  if (game && state.id !== game.id) {
    analysis = null;
    hint = null;
    if (analysing) stopAnalysis();
  }
  game = state;
  clockAt = performance.now();
  sessionStorage.setItem("zivor-game", game.id);
  if (game.engineError) showError(game.engineError, "engine");
  else if (errorFrom === "engine" || (errorFrom === "wait" && !game.thinking)) showError("");
  render();
  document.body.dataset.thinking = game.thinking ? "yes" : "no";
  document.body.dataset.over = game.result ? "yes" : "no";
  document.body.dataset.moves = String(game.moves.length);
  clearTimeout(pollTimer);
  pollTimer = game.thinking ? setTimeout(poll, 200) : null;
}

// Fetches the state while the engine thinks.
async function poll() {
  pollTimer = null;
  try {
    show(await api("GET", "/api/games/" + game.id));
  } catch (e) {
    showError(e.message);
    // A game that is gone stays gone; anything else may pass.
    if (e.status !== 404) pollTimer = setTimeout(poll, 1000);
  }
}

// Takes an analysis from the server: one of this page's requests (an older one is passed
// over), for the analysis panel or the hint. Polls again while it runs.
function takeAnalysis(a) {
  if (!a || a.request < analysisRequest) return;
  analysisRequest = a.request;
  analysis = a;
  if (a.hint && hint && hint.pending && !a.running) {
    hint = a.best ? { key: hint.key, square: a.best, line: a.lines[0] || null } :
      { key: hint.key, error: a.error || "the engine gave none" };
  }
  // An analysis the server ended (unwatched, too long, failed) ends the mode; one the engine
  // answered by itself leaves it on for the next position.
  if (!a.hint && analysing && !a.running && a.end !== "stopped" && a.end !== "answered") analysing = false;
  clearTimeout(analysisTimer);
  analysisTimer = a.running ? setTimeout(pollAnalysis, 250) : null;
  if (game) render();
}

// Fetches the analysis while the engine thinks on it.
async function pollAnalysis() {
  analysisTimer = null;
  try {
    takeAnalysis(await api("GET", "/api/games/" + game.id + "/analysis"));
  } catch (e) {
    showError(e.message);
    if (e.status !== 404) analysisTimer = setTimeout(pollAnalysis, 1000);
  }
}

// Asks the engine to think on the position shown (soon, so that quick steps through the game
// ask once), following it until stopped.
function restartAnalysis() {
  analysisKey = positionKey();
  clearTimeout(restartTimer);
  restartTimer = setTimeout(startAnalysis, 120);
}

// Starts the analysis of the position shown, unless it is decided on the board.
async function startAnalysis() {
  restartTimer = null;
  if (!analysing || !game) return;
  analysisKey = positionKey();
  if (shownDecided()) {
    if (analysis && analysis.running) api("POST", "/api/games/" + game.id + "/analysis/stop", {}).then(takeAnalysis, () => {});
    return render();
  }
  try {
    takeAnalysis(await api("POST", "/api/games/" + game.id + "/analysis", { moves: shownCount(), lines: 3 }));
  } catch (e) {
    analysing = false;
    showError(e.message);
    render();
  }
}

// Stops the analysis; the engine's last lines and its choice stay shown for that position.
async function stopAnalysis() {
  analysing = false;
  clearTimeout(restartTimer);
  if (!game) return;
  try {
    takeAnalysis(await api("POST", "/api/games/" + game.id + "/analysis/stop", {}));
  } catch (e) {
    showError(e.message);
  }
  render();
}

// The hint for the position shown: the running analysis's best move at once, or a short think.
async function askHint() {
  if (!game) return;
  const key = positionKey();
  const a = shownAnalysis();
  if (a && !a.hint && a.lines.length > 0 && a.lines[0].moves.length > 0) {
    hint = { key, square: a.lines[0].moves[0], line: a.lines[0] };
    return render();
  }
  hint = { key, pending: true };
  analysing = false;
  analysisKey = key;
  render();
  try {
    takeAnalysis(await api("POST", "/api/games/" + game.id + "/hint", { moves: shownCount() }));
  } catch (e) {
    hint = { key, error: e.message };
    render();
  }
}

// Runs one API call for the current game, back at the game as it stands, and shows its reply
// or its error.
async function act(method, suffix, body, raw) {
  showError("");
  view = null;
  pending = true;
  try {
    show(await api(method, "/api/games/" + game.id + suffix, body, raw));
  } catch (e) {
    showError(e.message, e.code === "engine_thinking" ? "wait" : "request");
    render();
    // The engine thinks, which this page had not seen yet: follow it, so the message goes
    // once its move is in.
    if (e.code === "engine_thinking") poll();
  } finally {
    pending = false;
  }
}

// Starts a new game with the chosen engine side, search, time and clock.
async function newGame() {
  showError("");
  view = null;
  const seconds = parseInt(document.getElementById("move-seconds").value, 10);
  try {
    show(await api("POST", "/api/games", {
      engineSide: document.getElementById("engine-side").value,
      search: document.getElementById("search").value,
      moveSeconds: Number.isFinite(seconds) ? seconds : 2,
      gameSeconds: Number(document.getElementById("game-seconds").value) || 0,
      size: parseInt(document.getElementById("size").value, 10) || 20,
      rule: document.getElementById("rule").value,
    }));
  } catch (e) {
    showError(e.message);
  }
}

// Offers big stones where the board drawn to fit the screen has them smaller than a finger
// wants, and draws the board at the chosen size.
function fitBoard() {
  const fit = Math.min(640, document.documentElement.clientWidth - 16);
  const small = geometryFor(fit).stone * 2 < PhoneStone;
  document.getElementById("zoom-choice").hidden = !small;
  const big = small && zoomed;
  document.getElementById("board-frame").classList.toggle("zoomed", big);
  draw();
}

canvas.addEventListener("click", (event) => {
  // While the engine thinks, or a move is on its way, or an earlier move is shown, a click
  // plays nothing: the status line says why.
  if (!game || pending || game.thinking || view !== null) return;
  const square = squareAt(event);
  if (square) act("POST", "/moves", { x: square[0], y: square[1] });
});
canvas.addEventListener("mousemove", (event) => {
  const square = squareAt(event);
  if (String(square) === String(hover)) return;
  hover = square;
  draw();
});
canvas.addEventListener("mouseleave", () => {
  hover = null;
  draw();
});
document.getElementById("new-game").addEventListener("submit", (event) => {
  event.preventDefault();
  newGame();
});
document.getElementById("engine-move").addEventListener("click", () => act("POST", "/engine-move", {}));
document.getElementById("take-back").addEventListener("click", () => act("POST", "/takeback", {}));
document.getElementById("resign").addEventListener("click", (event) => {
  // A second click within a few seconds resigns; a stray tap does not.
  const button = event.currentTarget;
  if (!resignTimer) {
    button.textContent = "Really resign?";
    button.classList.add("armed");
    resignTimer = setTimeout(() => {
      resignTimer = null;
      button.textContent = "Resign";
      button.classList.remove("armed");
    }, 4000);
    return;
  }
  clearTimeout(resignTimer);
  resignTimer = null;
  button.textContent = "Resign";
  button.classList.remove("armed");
  act("POST", "/resign", {});
});
document.getElementById("hint").addEventListener("click", askHint);
document.getElementById("analyse").addEventListener("click", () => {
  if (analysing) return stopAnalysis();
  analysing = true;
  hint = null;
  showError("");
  restartAnalysis();
  render();
});
document.getElementById("first").addEventListener("click", () => step(0));
document.getElementById("back").addEventListener("click", () => step(shownCount() - 1));
document.getElementById("forward").addEventListener("click", () => step(shownCount() + 1));
document.getElementById("last").addEventListener("click", () => step(Infinity));
document.addEventListener("keydown", (event) => {
  if (!game || event.altKey || event.ctrlKey || event.metaKey) return;
  if (event.target.closest && event.target.closest("input, select, textarea")) return;
  const to = { ArrowLeft: shownCount() - 1, ArrowRight: shownCount() + 1, Home: 0, End: Infinity }[event.key];
  if (to === undefined) return;
  event.preventDefault();
  step(to);
});
document.getElementById("show-numbers").addEventListener("change", (event) => {
  numbers = event.target.checked;
  draw();
});
document.getElementById("zoom").addEventListener("change", (event) => {
  zoomed = event.target.checked;
  fitBoard();
  // The stones in play stay in sight: the board scrolls to the last move, or the centre.
  const frame = document.getElementById("board-frame");
  const last = game && shownCount() > 0 ? game.moves[shownCount() - 1] : { x: 9, y: 9 };
  frame.scrollLeft = Math.max(0, point(last.x, last.y).x - frame.clientWidth / 2);
});
const labelChoice = document.getElementById("labels");
labelChoice.value = labels;
labelChoice.addEventListener("change", () => {
  labels = labelChoice.value;
  localStorage.setItem("zivor-labels", labels);
  if (game) render();
  else draw();
});
window.addEventListener("resize", fitBoard);
document.getElementById("board-frame").addEventListener("scroll", draw);
setInterval(tickClocks, 200);
document.getElementById("save-psq").addEventListener("click", async () => {
  try {
    const reply = await fetch("/api/games/" + game.id + "/psq");
    if (!reply.ok) throw new Error("HTTP " + reply.status);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([await reply.text()], { type: "text/plain" }));
    link.download = "zivor-game.psq";
    document.body.appendChild(link);
    link.click();
    link.remove();
  } catch (e) {
    showError(e.message);
  }
});
document.getElementById("load-psq").addEventListener("change", async (event) => {
  const file = event.target.files[0];
  event.target.value = "";
  if (file) act("POST", "/psq", await file.text(), true);
});

// For the browser test: the centre of a square in CSS pixels from the board's corner, the
// board's measures, the labels as last drawn, and the page's reading of the engine's words.
window.zivorBoard = { point, geometry, labels: () => drawnLabels, explainStatus, translateRemark };

// A reload of the tab goes on with its game; a new tab starts its own.
(async () => {
  fitBoard();
  const id = sessionStorage.getItem("zivor-game");
  if (id) {
    try {
      show(await api("GET", "/api/games/" + id));
      // The form offers the resumed game's settings for the next one.
      document.getElementById("engine-side").value = game.engineSide;
      document.getElementById("search").value = game.search;
      document.getElementById("move-seconds").value = String(game.moveSeconds);
      document.getElementById("game-seconds").value = String(game.gameSeconds || 0);
      document.getElementById("size").value = String(game.size);
      document.getElementById("rule").value = game.rule;
      return;
    } catch (e) {
      sessionStorage.removeItem("zivor-game");
    }
  }
  newGame();
})();
