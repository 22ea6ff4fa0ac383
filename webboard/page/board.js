// The board page: draws the game the server holds, sends the person's clicks and commands to
// its JSON API, and polls the game while the engine thinks.
"use strict";

const Size = 20;
const Margin = 36;
const canvas = document.getElementById("board");
const context = canvas.getContext("2d");
const statusLine = document.getElementById("status");
const errorBox = document.getElementById("error");
let game = null;       // the last state the server sent
let pollTimer = null;  // set while the engine thinks
let numbers = false;   // whether stones show their move numbers

// The side of one square in canvas pixels.
function cell() {
  return (canvas.width - 2 * Margin) / (Size - 1);
}

// Sends an API request; resolves to the parsed reply, or throws its error message.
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
    throw error;
  }
  return data;
}

// Shows an error under the board, or hides the box for an empty message.
function showError(message) {
  errorBox.textContent = message || "";
  errorBox.hidden = !message;
}

// Draws the grid, its coordinates, the stones, the last-move mark and the winning line.
function draw() {
  const c = cell();
  const at = (i) => Margin + i * c;
  context.fillStyle = "#e8c68a";
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.strokeStyle = "#6b4e23";
  context.lineWidth = 1;
  context.fillStyle = "#3b2f22";
  context.font = "12px sans-serif";
  context.textAlign = "center";
  context.textBaseline = "middle";
  for (let i = 0; i < Size; i++) {
    context.beginPath();
    context.moveTo(at(0), at(i));
    context.lineTo(at(Size - 1), at(i));
    context.moveTo(at(i), at(0));
    context.lineTo(at(i), at(Size - 1));
    context.stroke();
    context.fillText(String(i), at(i), Margin / 2 - 4);            // X above
    context.fillText(String(i), at(i), canvas.height - Margin / 2 + 4);
    context.fillText(String(i), Margin / 2 - 4, at(i));            // Y at the sides
    context.fillText(String(i), canvas.width - Margin / 2 + 4, at(i));
  }
  if (!game) return;
  const moves = game.moves;
  moves.forEach((m, i) => {
    const x = at(m.x), y = at(m.y);
    context.beginPath();
    context.arc(x, y, c * 0.43, 0, 2 * Math.PI);
    context.fillStyle = m.side === "x" ? "#1b1b1b" : "#fbfbf7";
    context.fill();
    context.strokeStyle = "#333";
    context.stroke();
    if (numbers) {
      context.fillStyle = m.side === "x" ? "#fff" : "#000";
      context.font = (i >= 99 ? 9 : 11) + "px sans-serif";
      context.fillText(String(i + 1), x, y + 0.5);
    }
  });
  if (moves.length > 0 && !numbers) {
    const last = moves[moves.length - 1];
    context.fillStyle = "#c0392b";
    context.beginPath();
    context.arc(at(last.x), at(last.y), c * 0.14, 0, 2 * Math.PI);
    context.fill();
  } else if (moves.length > 0) {
    const last = moves[moves.length - 1];
    context.strokeStyle = "#c0392b";
    context.lineWidth = 2;
    context.beginPath();
    context.arc(at(last.x), at(last.y), c * 0.47, 0, 2 * Math.PI);
    context.stroke();
  }
  if (game.result && game.result.line.length > 0) {
    const line = game.result.line;
    context.strokeStyle = "rgba(192, 57, 43, 0.85)";
    context.lineWidth = 5;
    context.lineCap = "round";
    context.beginPath();
    context.moveTo(at(line[0][0]), at(line[0][1]));
    context.lineTo(at(line[line.length - 1][0]), at(line[line.length - 1][1]));
    context.stroke();
    context.lineWidth = 2.5;
    for (const [x, y] of line) {
      context.beginPath();
      context.arc(at(x), at(y), c * 0.47, 0, 2 * Math.PI);
      context.stroke();
    }
    context.lineCap = "butt";
  }
}

// The status line: whose turn, the engine thinking, or the result.
function describe() {
  if (!game) return "";
  if (game.result) return "Game over: " + game.result.text + ".";
  const side = game.toMove;
  if (game.thinking) return "The engine is thinking for " + side + "…";
  const whose = game.engineSide === side ? "the engine's side (ask it to play)" : "your move";
  return side + " to move: " + whose + ".";
}

// Fills the move list, newest at the bottom, and the engine's latest remark.
function listMoves() {
  const body = document.querySelector("#moves tbody");
  body.textContent = "";
  let remark = "";
  game.moves.forEach((m, i) => {
    const row = document.createElement("tr");
    for (const text of [i + 1 + ".", m.side, m.x + "," + m.y, String(m.ms), m.log]) {
      const td = document.createElement("td");
      td.textContent = text;
      row.appendChild(td);
    }
    if (m.by === "engine") row.title = "engine";
    body.appendChild(row);
    if (m.log) remark = m.log;
  });
  body.scrollTop = body.scrollHeight;
  document.getElementById("engine-text").textContent = remark;
}

// Takes a new state from the server and shows it; polls again while the engine thinks.
function show(state) {
  game = state;
  sessionStorage.setItem("zivor-game", game.id);
  draw();
  listMoves();
  statusLine.textContent = describe();
  statusLine.classList.toggle("thinking", game.thinking);
  canvas.classList.toggle("busy", game.thinking);
  document.body.dataset.thinking = game.thinking ? "yes" : "no";
  document.body.dataset.over = game.result ? "yes" : "no";
  document.body.dataset.moves = String(game.moves.length);
  if (game.engineError) showError(game.engineError);
  document.getElementById("engine-move").disabled = game.thinking || !!game.result;
  document.getElementById("take-back").disabled = game.thinking || game.moves.length === 0;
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

// Runs one API call for the current game and shows its reply or its error.
async function act(method, suffix, body, raw) {
  showError("");
  try {
    show(await api(method, "/api/games/" + game.id + suffix, body, raw));
  } catch (e) {
    showError(e.message);
  }
}

// Starts a new game with the chosen engine side and time.
async function newGame() {
  showError("");
  const seconds = parseInt(document.getElementById("move-seconds").value, 10);
  try {
    show(await api("POST", "/api/games", {
      engineSide: document.getElementById("engine-side").value,
      moveSeconds: Number.isFinite(seconds) ? seconds : 1,
    }));
  } catch (e) {
    showError(e.message);
  }
}

canvas.addEventListener("click", (event) => {
  if (!game) return;
  const box = canvas.getBoundingClientRect();
  const scale = canvas.width / box.width;
  const x = Math.round(((event.clientX - box.left) * scale - Margin) / cell());
  const y = Math.round(((event.clientY - box.top) * scale - Margin) / cell());
  if (x < 0 || y < 0 || x >= Size || y >= Size) return;
  act("POST", "/moves", { x, y });
});
document.getElementById("new-game").addEventListener("submit", (event) => {
  event.preventDefault();
  newGame();
});
document.getElementById("engine-move").addEventListener("click", () => act("POST", "/engine-move", {}));
document.getElementById("take-back").addEventListener("click", () => act("POST", "/takeback", {}));
document.getElementById("show-numbers").addEventListener("change", (event) => {
  numbers = event.target.checked;
  draw();
});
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

// A reload of the tab goes on with its game; a new tab starts its own.
(async () => {
  draw();
  const id = sessionStorage.getItem("zivor-game");
  if (id) {
    try {
      show(await api("GET", "/api/games/" + id));
      // The form offers the resumed game's settings for the next one.
      document.getElementById("engine-side").value = game.engineSide;
      document.getElementById("move-seconds").value = String(game.moveSeconds);
      return;
    } catch (e) {
      sessionStorage.removeItem("zivor-game");
    }
  }
  newGame();
})();
