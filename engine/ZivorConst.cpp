#include "engine/ZivorConst.h"

#include "platform/Random.h"

namespace zivor {

// The remarks are stored as Windows-1250 bytes; each line shows the text it encodes.

// The engine's first answer of a game.
const TMessageGroup Greetings = {
    "Hajime!", // Hajime!
    "Nazdar!", // Nazdar!
    "T\xEC"" p\xE9""ro!", // Tě péro!
    "Jak se vejde?", // Jak se vejde?
    "\xC8""est!", // Čest!
    "Tak j\xE1"" hraju", // Tak já hraju
    "Zdar!", // Zdar!
    "Zdrav\xED""m!", // Zdravím!
    "Tak a\x9D"" vyhraje lep\x9A""\xED"".", // Tak ať vyhraje lepší.
    "Zahrajem si pi\x9A""kvorky?", // Zahrajem si piškvorky?
    "Tak co, rovn\xEC"" nebo \x9A""ikmo?", // Tak co, rovně nebo šikmo?
};

// The opponent threatens a five on one square and the engine has to block.
const TMessageGroup Bored = {
    "Bav\xED"" t\xEC"" to?", // Baví tě to?
    "Co se d\xE1"" d\xEC""lat?", // Co se dá dělat?
    "No jo.", // No jo.
    "No to je z\xE1""bava.", // No to je zábava.
    "Kolik jich tam je\x9A""t\xEC"" m\xE1""\x9A""?", // Kolik jich tam ještě máš?
    "Jen si hraj.", // Jen si hraj.
    "Tohle m\xEC"" nebav\xED"".", // Tohle mě nebaví.
    "Dej mi pokoj.", // Dej mi pokoj.
    "U\x9E"" to nechci.", // Už to nechci.
    "Nedr\xE1""\x9E""di zivor bosou nohou.", // Nedráždi zivor bosou nohou.
    "Necht toho.", // Necht toho.
};

// The engine makes an open four or a five with this move.
const TMessageGroup YouLost = {
    "Ale to je mi l\xED""to.", // Ale to je mi líto.
    "Nechce\x9A"" si o tom promluvit?", // Nechceš si o tom promluvit?
    "Hmm, to m\xE1""\x9A"" blb\xFD"".", // Hmm, to máš blbý.
    "Tak snad n\xEC""kdy p\xF8""\xED""\x9A""t\xEC"".", // Tak snad někdy příště.
    "Nic si z toho ned\xEC""lej.", // Nic si z toho nedělej.
    "To se mus\xED""te v\xED""c sna\x9E""it, pane spr\xE1""vce.", // To se musíte víc snažit, pane správce.
    "Prohr\xE1""l jste, sal\xE1""te!", // Prohrál jste, saláte!
    "Zkus trochu v\xED""c tr\xE9""novat.", // Zkus trochu víc trénovat.
    "Zkus to znova", // Zkus to znova
    "T\xF8""eba se to n\xEC""kdy nau\xE8""\xED""\x9A", // Třeba se to někdy naučíš
    "Juch!", // Juch!
};

// Appended to the status text of a forced win that a search has found.
const TMessageGroup WinSuffix = {
    "T\xF8""i \xE8""un\xED""ci jdou...", // Tři čuníci jdou...
    "Vypad\xE1"" to v\xFD""born\xEC"".", // Vypadá to výborně.
    "To by m\xEC""lo vyj\xED""t.", // To by mělo vyjít.
    "Snad jsem nic nep\xF8""ehl\xED""dla..", // Snad jsem nic nepřehlídla..
    "To snad pude.", // To snad pude.
    "\x8E""e by?.", // Že by?.
    "Je to na dobr\xE9"" cest\xEC"".!", // Je to na dobré cestě.!
    "Chro chro.", // Chro chro.
    "Dr\x9E""te si klobouky...", // Držte si klobouky...
    ":-)", // :-)
    ":-))", // :-))
};

// The opponent threatens a five on two squares; the game is lost.
const TMessageGroup GiveUp = {
    "Tak kdo je tady vlastn\xEC"" zivor?", // Tak kdo je tady vlastně zivor?
    "Gratuluju", // Gratuluju
    "Dobr\xE1"" pr\xE1""ce.", // Dobrá práce.
    "Smek\xE1""m klobouk.", // Smekám klobouk.
    "To se ti povedlo.", // To se ti povedlo.
    "Docela ti to de.", // Docela ti to de.
    "To se budu muset taky nau\xE8""it.", // To se budu muset taky naučit.
    "Hmmmmm, dost dobr\xFD"".", // Hmmmmm, dost dobrý.
    "Ty to asi nehraje\x9A"" prvn\xEC"".", // Ty to asi nehraješ prvně.
    "To \xE8""umim.", // To čumim.
    "Vzd\xE1""v\xE1""m se.", // Vzdávám se.
};

// Two stones on the board.
const TMessageGroup LetsStart = {
    "Tak jak za\xE8""nem", // Tak jak začnem
    "Co t\xF8""eba...", // Co třeba...
    "Jdeme na to.", // Jdeme na to.
    "Bra\xF2"" se, srabe!", // Braň se, srabe!
    "Tak se uka\x9E"".", // Tak se ukaž.
    "Douf\xE1""m, \x9E""e um\xED""\x9A"" pi\x9A""kvorky.", // Doufám, že umíš piškvorky.
    "Do st\xF8""ehu!", // Do střehu!
    "Boj\xED""\x9A"" se?", // Bojíš se?
    "Kam s n\xED""m?", // Kam s ním?
    "Tak to nebudem zdr\x9E""ovat.", // Tak to nebudem zdržovat.
    "Pozor na zivor!", // Pozor na zivor!
};

// The opponent's first stone is at the edge of the board.
const TMessageGroup Cheeky = {
    "To je drzost!", // To je drzost!
    "Ty se cejt\xED""\x9A"".", // Ty se cejtíš.
    "Jak chce\x9A"".", // Jak chceš.
    "Odv\xE1""\x9E""n\xFD"" za\xE8""\xE1""tek.", // Odvážný začátek.
    "To mysl\xED""\x9A"" v\xE1""\x9E""n\xEC""?", // To myslíš vážně?
    "To bych ned\xEC""lala.", // To bych nedělala.
    "To se hned tak nevid\xED"".", // To se hned tak nevidí.
    "Co to na m\xEC"" zkou\x9A""\xED""\x9A""?", // Co to na mě zkoušíš?
    "Ts ts ts?", // Ts ts ts?
    "To teda nevim", // To teda nevim
    "Jak libo", // Jak libo
};

// The engine expects to lose.
const TMessageGroup Gloomy = {
    "Tady to smrd\xED"".", // Tady to smrdí.
    ":-(", // :-(
    ":-((", // :-((
    "Bojim, bojim.", // Bojim, bojim.
    "Kv\xED"" kv\xED""!", // Kví kví!
    "To vypad\xE1"" zle.", // To vypadá zle.
    "Hmm, to nen\xED"" dobr\xFD", // Hmm, to není dobrý
    "Aj ta krajta.", // Aj ta krajta.
    "Aj vaj", // Aj vaj
    "Tohle zkon\xE8""\xED"" \x9A""patn\xEC", // Tohle zkončí špatně
    "To u\x9E"" asi nedo\x9E""enu.", // To už asi nedoženu.
};

const char* DrawRemark(const TMessageGroup& Group) { return Group[Random(RemarksPerGroup)]; }

} // namespace zivor
