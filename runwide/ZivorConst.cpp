#include "runwide/ZivorConst.h"

#include "platform/Random.h"

namespace zivor {

// The remarks are stored as Windows-1250 bytes; each line shows the text it encodes.

// The engine's first answer of a game.
const TMessageGroup Greetings = {
    "Hajime!",                         // Hajime!
    "Nazdar!",                         // Nazdar!
    "T\354 p\351ro!",                  // Tě péro!
    "Jak se vejde?",                   // Jak se vejde?
    "\310est!",                        // Čest!
    "Tak j\341 hraju",                 // Tak já hraju
    "Zdar!",                           // Zdar!
    "Zdrav\355m!",                     // Zdravím!
    "Tak a\235 vyhraje lep\232\355.",  // Tak ať vyhraje lepší.
    "Zahrajem si pi\232kvorky?",       // Zahrajem si piškvorky?
    "Tak co, rovn\354 nebo \232ikmo?", // Tak co, rovně nebo šikmo?
};

// The opponent threatens a five on one square and the engine has to block.
const TMessageGroup Bored = {
    "Bav\355 t\354 to?",                     // Baví tě to?
    "Co se d\341 d\354lat?",                 // Co se dá dělat?
    "No jo.",                                // No jo.
    "No to je z\341bava.",                   // No to je zábava.
    "Kolik jich tam je\232t\354 m\341\232?", // Kolik jich tam ještě máš?
    "Jen si hraj.",                          // Jen si hraj.
    "Tohle m\354 nebav\355.",                // Tohle mě nebaví.
    "Dej mi pokoj.",                         // Dej mi pokoj.
    "U\236 to nechci.",                      // Už to nechci.
    "Nedr\341\236di zivor bosou nohou.",     // Nedráždi zivor bosou nohou.
    "Necht toho.",                           // Necht toho.
};

// The engine makes an open four or a five with this move.
const TMessageGroup YouLost = {
    "Ale to je mi l\355to.",                              // Ale to je mi líto.
    "Nechce\232 si o tom promluvit?",                     // Nechceš si o tom promluvit?
    "Hmm, to m\341\232 blb\375.",                         // Hmm, to máš blbý.
    "Tak snad n\354kdy p\370\355\232t\354.",              // Tak snad někdy příště.
    "Nic si z toho ned\354lej.",                          // Nic si z toho nedělej.
    "To se mus\355te v\355c sna\236it, pane spr\341vce.", // To se musíte víc snažit, pane správce.
    "Prohr\341l jste, sal\341te!",                        // Prohrál jste, saláte!
    "Zkus trochu v\355c tr\351novat.",                    // Zkus trochu víc trénovat.
    "Zkus to znova",                                      // Zkus to znova
    "T\370eba se to n\354kdy nau\350\355\232",            // Třeba se to někdy naučíš
    "Juch!",                                              // Juch!
};

// Appended to the status text of a forced win that a search has found.
const TMessageGroup WinSuffix = {
    "T\370i \350un\355ci jdou...",       // Tři čuníci jdou...
    "Vypad\341 to v\375born\354.",       // Vypadá to výborně.
    "To by m\354lo vyj\355t.",           // To by mělo vyjít.
    "Snad jsem nic nep\370ehl\355dla..", // Snad jsem nic nepřehlídla..
    "To snad pude.",                     // To snad pude.
    "\216e by?.",                        // Že by?.
    "Je to na dobr\351 cest\354.!",      // Je to na dobré cestě.!
    "Chro chro.",                        // Chro chro.
    "Dr\236te si klobouky...",           // Držte si klobouky...
    ":-)",                               // :-)
    ":-))",                              // :-))
};

// The opponent threatens a five on two squares; the game is lost.
const TMessageGroup GiveUp = {
    "Tak kdo je tady vlastn\354 zivor?", // Tak kdo je tady vlastně zivor?
    "Gratuluju",                         // Gratuluju
    "Dobr\341 pr\341ce.",                // Dobrá práce.
    "Smek\341m klobouk.",                // Smekám klobouk.
    "To se ti povedlo.",                 // To se ti povedlo.
    "Docela ti to de.",                  // Docela ti to de.
    "To se budu muset taky nau\350it.",  // To se budu muset taky naučit.
    "Hmmmmm, dost dobr\375.",            // Hmmmmm, dost dobrý.
    "Ty to asi nehraje\232 prvn\354.",   // Ty to asi nehraješ prvně.
    "To \350umim.",                      // To čumim.
    "Vzd\341v\341m se.",                 // Vzdávám se.
};

// Two stones on the board.
const TMessageGroup LetsStart = {
    "Tak jak za\350nem",                         // Tak jak začnem
    "Co t\370eba...",                            // Co třeba...
    "Jdeme na to.",                              // Jdeme na to.
    "Bra\362 se, srabe!",                        // Braň se, srabe!
    "Tak se uka\236.",                           // Tak se ukaž.
    "Douf\341m, \236e um\355\232 pi\232kvorky.", // Doufám, že umíš piškvorky.
    "Do st\370ehu!",                             // Do střehu!
    "Boj\355\232 se?",                           // Bojíš se?
    "Kam s n\355m?",                             // Kam s ním?
    "Tak to nebudem zdr\236ovat.",               // Tak to nebudem zdržovat.
    "Pozor na zivor!",                           // Pozor na zivor!
};

// The opponent's first stone is at the edge of the board.
const TMessageGroup Cheeky = {
    "To je drzost!",                    // To je drzost!
    "Ty se cejt\355\232.",              // Ty se cejtíš.
    "Jak chce\232.",                    // Jak chceš.
    "Odv\341\236n\375 za\350\341tek.",  // Odvážný začátek.
    "To mysl\355\232 v\341\236n\354?",  // To myslíš vážně?
    "To bych ned\354lala.",             // To bych nedělala.
    "To se hned tak nevid\355.",        // To se hned tak nevidí.
    "Co to na m\354 zkou\232\355\232?", // Co to na mě zkoušíš?
    "Ts ts ts?",                        // Ts ts ts?
    "To teda nevim",                    // To teda nevim
    "Jak libo",                         // Jak libo
};

// The engine expects to lose.
const TMessageGroup Gloomy = {
    "Tady to smrd\355.",               // Tady to smrdí.
    ":-(",                             // :-(
    ":-((",                            // :-((
    "Bojim, bojim.",                   // Bojim, bojim.
    "Kv\355 kv\355!",                  // Kví kví!
    "To vypad\341 zle.",               // To vypadá zle.
    "Hmm, to nen\355 dobr\375",        // Hmm, to není dobrý
    "Aj ta krajta.",                   // Aj ta krajta.
    "Aj vaj",                          // Aj vaj
    "Tohle zkon\350\355 \232patn\354", // Tohle zkončí špatně
    "To u\236 asi nedo\236enu.",       // To už asi nedoženu.
};

const char* DrawRemark(const TMessageGroup& Group) {
    return Group[Random(RemarksPerGroup)];
}

} // namespace zivor
