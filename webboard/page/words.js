// The engine's words for a player: its Czech remarks in English, its status texts (the full
// search's line, the classic search's value, its win reports) in plain terms, and a score in
// words from a side's view. Loaded before board.js, which shows them.
"use strict";

// Every remark the engine draws from, by group: what the group means, and each remark in
// English. The engine says them in Czech; the page shows the English with the Czech kept as the
// tooltip.
const RemarkGroups = [
  ["its greeting", {
    "Hajime!": "Let's begin!", "Nazdar!": "Hi there!", "Tě péro!": "Hiya!",
    "Jak se vejde?": "How's it going?", "Čest!": "Hey!", "Tak já hraju": "Right, I'm playing",
    "Zdar!": "Hi!", "Zdravím!": "Greetings!", "Tak ať vyhraje lepší.": "May the better one win.",
    "Zahrajem si piškvorky?": "Fancy a game of five in a row?",
    "Tak co, rovně nebo šikmo?": "So, straight or diagonal?",
  }],
  ["blocking your four", {
    "Baví tě to?": "Having fun?", "Co se dá dělat?": "What can you do?", "No jo.": "Oh well.",
    "No to je zábava.": "Well, this is fun.", "Kolik jich tam ještě máš?": "How many more have you got?",
    "Jen si hraj.": "Just keep playing.", "Tohle mě nebaví.": "This bores me.",
    "Dej mi pokoj.": "Leave me alone.", "Už to nechci.": "I don't want this any more.",
    "Nedráždi zivor bosou nohou.": "Don't tease zivor with a bare foot.", "Necht toho.": "Stop that.",
  }],
  ["it sees its win", {
    "Ale to je mi líto.": "Oh, I'm sorry.", "Nechceš si o tom promluvit?": "Want to talk about it?",
    "Hmm, to máš blbý.": "Hmm, tough luck.", "Tak snad někdy příště.": "Maybe next time.",
    "Nic si z toho nedělej.": "Don't let it get to you.",
    "To se musíte víc snažit, pane správce.": "You must try harder, sir.",
    "Prohrál jste, saláte!": "You've lost, you cabbage!", "Zkus trochu víc trénovat.": "Try practising a bit more.",
    "Zkus to znova": "Try again", "Třeba se to někdy naučíš": "Maybe you'll learn it some day",
    "Juch!": "Whee!",
  }],
  ["on its way to win", {
    "Tři čuníci jdou...": "Three little pigs go marching...", "Vypadá to výborně.": "Looks excellent.",
    "To by mělo vyjít.": "That should work out.", "Snad jsem nic nepřehlídla..": "I hope I missed nothing..",
    "To snad pude.": "That might just do it.", "Že by?.": "Could it be?",
    "Je to na dobré cestě.!": "It's on the right track!", "Chro chro.": "Oink oink.",
    "Držte si klobouky...": "Hold on to your hats...", ":-)": ":-)", ":-))": ":-))",
  }],
  ["it cannot stop your double threat", {
    "Tak kdo je tady vlastně zivor?": "So who is zivor here, really?", "Gratuluju": "Congratulations",
    "Dobrá práce.": "Good job.", "Smekám klobouk.": "Hats off.", "To se ti povedlo.": "You pulled that off.",
    "Docela ti to de.": "You're pretty good at this.", "To se budu muset taky naučit.": "I'll have to learn that too.",
    "Hmmmmm, dost dobrý.": "Hmmmmm, pretty good.", "Ty to asi nehraješ prvně.": "Not your first game, is it?",
    "To čumim.": "I'm gobsmacked.", "Vzdávám se.": "I give up.",
  }],
  ["as the game starts", {
    "Tak jak začnem": "So how do we start", "Co třeba...": "How about...", "Jdeme na to.": "Here we go.",
    "Braň se, srabe!": "Defend yourself, coward!", "Tak se ukaž.": "Show me what you've got.",
    "Doufám, že umíš piškvorky.": "I hope you know how to play.", "Do střehu!": "En garde!",
    "Bojíš se?": "Scared?", "Kam s ním?": "Where to put it?", "Tak to nebudem zdržovat.": "Let's not waste time, then.",
    "Pozor na zivor!": "Beware of zivor!",
  }],
  ["on your opening at the edge", {
    "To je drzost!": "The cheek of it!", "Ty se cejtíš.": "Feeling confident, are we?", "Jak chceš.": "As you wish.",
    "Odvážný začátek.": "A bold start.", "To myslíš vážně?": "Are you serious?", "To bych nedělala.": "I wouldn't do that.",
    "To se hned tak nevidí.": "You don't see that every day.", "Co to na mě zkoušíš?": "What are you trying on me?",
    "Ts ts ts?": "Tsk tsk tsk?", "To teda nevim": "Well, I don't know about that", "Jak libo": "As you like",
  }],
  ["it expects to lose", {
    "Tady to smrdí.": "Something stinks here.", ":-(": ":-(", ":-((": ":-((", "Bojim, bojim.": "I'm scared, I'm scared.",
    "Kví kví!": "Squeak squeak!", "To vypadá zle.": "This looks bad.", "Hmm, to není dobrý": "Hmm, that's not good",
    "Aj ta krajta.": "Oh boy.", "Aj vaj": "Oy vey", "Tohle zkončí špatně": "This will end badly",
    "To už asi nedoženu.": "I probably won't catch up now.",
  }],
];

// A remark of the engine's in English with what its group means, or null for a text that is
// none of its remarks.
function translateRemark(text) {
  const remark = text.trim();
  for (const [meaning, remarks] of RemarkGroups)
    if (Object.prototype.hasOwnProperty.call(remarks, remark))
      return "“" + remarks[remark] + "” (" + meaning + ")";
  return null;
}

// "black" or "white" for "x" or "o".
function colourName(side) {
  return side === "x" ? "black" : "white";
}

// The other side.
function otherSide(side) {
  return side === "x" ? "o" : "x";
}

// A score (from side's view) in words from black's and white's view: "even", "black is
// slightly better", "white is winning", or for a forced result (mate plies, from side's view)
// "black has a forced win in sight (21 moves ahead)". `who` names the players, e.g.
// { x: "black (you)" }.
function scoreWords(score, mate, side, who) {
  const name = (s) => (who && who[s]) || colourName(s);
  if (mate) {
    const winner = mate > 0 ? side : otherSide(side);
    return name(winner) + " has a forced win in sight (" + Math.abs(mate) + " moves ahead)";
  }
  const black = side === "x" ? score : -score;
  const leader = black > 0 ? "x" : "o";
  const size = Math.abs(black);
  if (size < 60) return "even";
  if (size < 250) return name(leader) + " is slightly better";
  if (size < 600) return name(leader) + " is clearly better";
  return name(leader) + " is winning";
}

// Black's share of the evaluation bar, 0 to 1, for a score (and mate plies) from side's view.
function blackShare(score, mate, side) {
  if (mate) return (mate > 0) === (side === "x") ? 1 : 0;
  const black = side === "x" ? score : -score;
  return 0.5 + 0.5 * Math.tanh(black / 500);
}

// A count in short form: 812345 gives "812k", 1234567 "1.2M".
function shortCount(n) {
  if (n >= 1e6) return (n / 1e6).toFixed(n >= 1e7 ? 0 : 1) + "M";
  if (n >= 1e3) return Math.round(n / 1e3) + "k";
  return String(n);
}

// A status text of the engine's move in plain terms for a player; side is the side the engine
// played and name(x, y) writes a square in the chosen labels. Gives the text for a player and
// whether it was a known form; the page keeps the raw text as the tooltip.
function explainStatus(status, side, name, who) {
  const text = (status || "").trim();
  if (!text) return { plain: "", known: true };
  const squares = (list) => list.trim().split(/\s+/).filter((w) => /^\d+,\d+$/.test(w))
    .map((w) => { const [x, y] = w.split(",").map(Number); return name(x, y); });
  const remark = (rest) => {
    const said = rest.trim() && translateRemark(rest);
    return said ? " " + said : rest.trim() ? " “" + rest.trim() + "”" : "";
  };
  let m = /^depth (\d+) score ([+-]?M?\d+) nodes (\d+) nps (\d+)k( threats)?(?: pv (.*))?$/.exec(text);
  if (m) {
    const score = m[2].includes("M") ? 0 : Number(m[2]);
    const mate = m[2].includes("M") ? Number(m[2].replace("M", "")) : 0;
    const line = m[6] ? squares(m[6]) : [];
    return {
      plain: "looked " + m[1] + " moves ahead (" + shortCount(Number(m[3])) + " positions, " +
        shortCount(Number(m[4]) * 1000) + " a second): " + scoreWords(score, mate, side, who) +
        (m[5] ? ", a win by threats" : "") + (line.length ? "; its line: " + line.join(" ") : ""),
      known: true,
    };
  }
  if ((m = /^depth 0 opening in the centre$/.exec(text))) return { plain: "opens in the centre", known: true };
  if ((m = /^depth 1 score \+M1 five$/.exec(text))) return { plain: "makes five in a row", known: true };
  if ((m = /^book (\d+),(\d+)$/.exec(text)))
    return { plain: "plays " + name(Number(m[1]), Number(m[2])) + " from its opening book", known: true };
  if ((m = /^Val=\s*(-?\d+) \((\d+)\/(\d+)\/(\d+)\)$/.exec(text))) {
    const value = Number(m[1]);
    const judged = value > 0 ? "good for " + colourName(side) : value < 0 ? "good for " + colourName(otherSide(side)) : "even";
    return {
      plain: "the classic search rates its move " + (value > 0 ? "+" : "") + value + " (" + judged +
        "); " + (m[2] === "1" ? "no other move was as good" : m[2] + " moves were as good, it drew one") +
        (m[4] === "0" ? "; from its opening book" : "; it searched " + m[4] + " moves"),
      known: true,
    };
  }
  if ((m = /^WIN fours seq (\d+)(.*)$/.exec(text)))
    return { plain: "sees a forced win by fours, " + m[1] + " moves long" + remark(m[2]), known: true };
  if ((m = /^WIN PN(\d) (\d+)\/(\d+)(.*)$/.exec(text)))
    return { plain: "proved a forced win by threats (" + shortCount(Number(m[2])) + " positions)" + remark(m[4]), known: true };
  if ((m = /^WIN AB (\d+)(.*)$/.exec(text)))
    return { plain: "sees a forced win " + m[1] + " moves ahead" + remark(m[2]), known: true };
  const said = translateRemark(text);
  if (said) return { plain: said, known: true };
  return { plain: text, known: false };
}
