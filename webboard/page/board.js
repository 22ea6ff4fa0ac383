// The board page: draws the game the server holds, sends the person's clicks and commands to
// its JSON API, polls the game while the engine thinks, and steps through the moves for viewing.
"use strict";

const Size = 20;
const Letters = "ABCDEFGHIJKLMNOPQRST";
const canvas = document.getElementById("board");
const context = canvas.getContext("2d");
const statusLine = document.getElementById("status");
const errorBox = document.getElementById("error");
let game = null;         // the last state the server sent
let pollTimer = null;    // set while the engine thinks
let numbers = false;     // whether stones show their move numbers
let labels = localStorage.getItem("zivor-labels") === "letters" ? "letters" : "numbers";
let view = null;         // moves shown while stepping through the game; null: the game as it stands
let hover = null;        // the square under the mouse, [x, y], for the preview of the next stone
let pending = false;     // a request of the person's is on its way
let errorFrom = "";      // what the error box shows: "request", "wait" (the engine thinks), "engine"

// The board's measures in CSS pixels: its width, the margin for the labels and one square.
// The margin keeps the labels legible however narrow the board is drawn.
function geometry() {
  const size = canvas.clientWidth || 640;
  const margin = Math.max(28, Math.round(size * 0.065));
  return { size, margin, cell: (size - 2 * margin) / (Size - 1) };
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
  return x < 0 || y < 0 || x >= Size || y >= Size ? null : [x, y];
}

// A column's and a row's label, and a square's name, in the chosen labels: 0-19 as the
// exchange files count, or letters A-T for the columns and 1-20 from the bottom for the rows.
function columnLabel(x) {
  return labels === "letters" ? Letters[x] : String(x);
}
function rowLabel(y) {
  return labels === "letters" ? String(Size - y) : String(y);
}
function squareName(x, y) {
  return labels === "letters" ? Letters[x] + (Size - y) : x + "," + y;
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

// True when a click on (x, y) would play the person's stone there.
function playable(x, y) {
  if (!game || pending || game.thinking || game.result || view !== null) return false;
  if (game.toMove === game.engineSide) return false;
  return !game.moves.some((m) => m.x === x && m.y === y);
}

// One stone, whole or (for the preview) faint.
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

// Draws the grid, its labels, the stones shown, the last-move mark, the winning line and the
// preview of the next stone. The winning line lies under the stones and its rings around
// them, so the move numbers on them stay readable.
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
  const first = g.margin, end = g.margin + (Size - 1) * c;
  context.fillStyle = "#e8c68a";
  context.fillRect(0, 0, g.size, g.size);
  context.strokeStyle = "#6b4e23";
  context.lineWidth = 1;
  context.fillStyle = "#3b2f22";
  context.font = "600 " + Math.max(11, Math.min(14, Math.round(g.margin * 0.42))) + "px system-ui, sans-serif";
  context.textAlign = "center";
  context.textBaseline = "middle";
  // The labels stand in the middle of the room that the stones on the edge leave free.
  const edge = (g.margin - c * 0.45) / 2;
  for (let i = 0; i < Size; i++) {
    const at = g.margin + i * c;
    context.beginPath();
    context.moveTo(first, at);
    context.lineTo(end, at);
    context.moveTo(at, first);
    context.lineTo(at, end);
    context.stroke();
    context.fillText(columnLabel(i), at, edge);
    context.fillText(columnLabel(i), at, g.size - edge);
    context.fillText(rowLabel(i), edge, at);
    context.fillText(rowLabel(i), g.size - edge, at);
  }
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
  for (const m of moves) drawStone(m.x, m.y, m.side, c * 0.43, 1);
  if (line.length > 0) {
    context.strokeStyle = "#c0392b";
    context.lineWidth = Math.max(2, c * 0.09);
    for (const [x, y] of line) {
      const p = point(x, y);
      context.beginPath();
      context.arc(p.x, p.y, c * 0.47, 0, 2 * Math.PI);
      context.stroke();
    }
  }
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
    context.beginPath();
    if (numbers) {
      context.strokeStyle = "#c0392b";
      context.lineWidth = 2;
      context.arc(p.x, p.y, c * 0.47, 0, 2 * Math.PI);
      context.stroke();
    } else {
      context.fillStyle = "#c0392b";
      context.arc(p.x, p.y, c * 0.14, 0, 2 * Math.PI);
      context.fill();
    }
  }
  if (hover && playable(hover[0], hover[1])) drawStone(hover[0], hover[1], game.toMove, c * 0.43, 0.45);
}

// Who plays a side: "you", "the engine", or nobody in particular when the engine plays neither.
function player(side) {
  if (game.engineSide === side) return "the engine";
  return game.engineSide === "none" ? "" : "you";
}

// The status line: whose turn, the engine thinking, the result with who won, or the move
// shown while stepping through.
function describe() {
  if (!game) return "";
  const n = game.moves.length;
  if (view !== null && view < n)
    return "Showing move " + view + " of " + n + ", for viewing only: End or the last button returns to the game.";
  if (game.result) {
    const winner = game.result.winner;
    if (!winner) return "Draw: the board is full.";
    const count = game.result.line.length + " in a row";
    const who = player(winner);
    const side = sideName(winner);
    if (who === "you") return "You win: " + side + " has " + count + "!";
    if (who === "the engine") return "The engine wins: it has " + count + " as " + side + ".";
    return side[0].toUpperCase() + side.slice(1) + " wins with " + count + ".";
  }
  const side = game.toMove;
  if (game.thinking) return "The engine is thinking for " + sideName(side) + "…";
  const who = player(side);
  if (who === "the engine")
    return "The engine's turn (" + sideName(side) + "): ask it again with “Engine, play this side”, or take back.";
  if (who === "you") return "Your move: you play " + sideName(side) + ".";
  return sideName(side)[0].toUpperCase() + sideName(side).slice(1) + " to move.";
}

// The line above the board: which side is black and moves first, and who plays each side.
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
    box.appendChild(part);
  }
  if (game.engineSide === "none") {
    const note = document.createElement("span");
    note.textContent = "you play both sides; the engine plays a side when asked";
    box.appendChild(note);
  }
  const search = document.createElement("span");
  search.className = "search";
  search.textContent = "engine: " + (game.search === "full" ? "full search" : "the classic fixed-depth search") +
    ", " + game.moveSeconds + " s a move";
  box.appendChild(search);
}

// Fills the move list, newest at the bottom, the move shown marked, and the status text of the
// engine's latest move.
function listMoves() {
  const body = document.querySelector("#moves tbody");
  body.textContent = "";
  let remark = "";
  const shown = shownCount();
  game.moves.forEach((m, i) => {
    const row = document.createElement("tr");
    const cells = [i + 1 + ".", "", squareName(m.x, m.y), String(m.ms), m.status || m.log];
    for (const text of cells) {
      const td = document.createElement("td");
      td.textContent = text;
      row.appendChild(td);
    }
    const stone = document.createElement("span");
    stone.className = "stone " + m.side;
    stone.title = sideName(m.side);
    row.children[1].appendChild(stone);
    row.title = (m.by === "engine" ? "the engine" : "a person") + (m.log ? ": " + m.log : "");
    if (i + 1 === shown && view !== null) row.classList.add("current");
    row.addEventListener("click", () => step(i + 1));
    body.appendChild(row);
    // The engine's latest move speaks for it, even when it said nothing.
    if (m.by === "engine") remark = m.status || m.log;
  });
  const current = body.querySelector("tr.current");
  if (current) current.scrollIntoView({ block: "nearest" });
  else body.scrollTop = body.scrollHeight;
  document.getElementById("engine-text").textContent = remark ? "Engine: " + remark : "";
}

// Shows the game as it is now, at the move chosen for viewing.
function render() {
  draw();
  listMoves();
  describePlayers();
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
  game = state;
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
  try {
    show(await api("GET", "/api/games/" + game.id));
  } catch (e) {
    showError(e.message);
    // A game that is gone stays gone; anything else may pass.
    if (e.status !== 404) pollTimer = setTimeout(poll, 1000);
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

// Starts a new game with the chosen engine side, search and time.
async function newGame() {
  showError("");
  view = null;
  const seconds = parseInt(document.getElementById("move-seconds").value, 10);
  try {
    show(await api("POST", "/api/games", {
      engineSide: document.getElementById("engine-side").value,
      search: document.getElementById("search").value,
      moveSeconds: Number.isFinite(seconds) ? seconds : 2,
    }));
  } catch (e) {
    showError(e.message);
  }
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
const labelChoice = document.getElementById("labels");
labelChoice.value = labels;
labelChoice.addEventListener("change", () => {
  labels = labelChoice.value;
  localStorage.setItem("zivor-labels", labels);
  if (game) render();
  else draw();
});
window.addEventListener("resize", draw);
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

// For the browser test: the centre of a square in CSS pixels from the board's corner.
window.zivorBoard = { point };

// A reload of the tab goes on with its game; a new tab starts its own.
(async () => {
  draw();
  const id = sessionStorage.getItem("zivor-game");
  if (id) {
    try {
      show(await api("GET", "/api/games/" + id));
      // The form offers the resumed game's settings for the next one.
      document.getElementById("engine-side").value = game.engineSide;
      document.getElementById("search").value = game.search;
      document.getElementById("move-seconds").value = String(game.moveSeconds);
      return;
    } catch (e) {
      sessionStorage.removeItem("zivor-game");
    }
  }
  newGame();
})();
