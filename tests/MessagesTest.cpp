// The eight groups of chat remarks: their exact texts and encoding, and the random draw.

#include <set>
#include <string>

#include "platform/Cp1250.h"
#include "runwide/ZivorConst.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

// Pins the stored chat remarks to a table of expected texts and checks how one is drawn. Each
// table row ties a group to its texts, and the first test walks the rows, decoding every stored
// remark in two ways. The other two tests leave the table aside: one scripts the random source to
// fix which index is drawn, the other draws many times from the seeded generator. Both work on the
// shared random source, so a script installed there has to be removed again.
struct TGroupText {
    const char* Name;
    const TMessageGroup* Group;
    const char* Texts[RemarksPerGroup]; // as UTF-8
};

// Order matters: Texts[3] of the first row, "Jak se vejde?", is compared with Greetings[3], so
// swapping two remarks inside a group fails. A row with too few texts would still compile, leaving
// null pointers at its end.
const TGroupText Expected[] = {
    {"Greetings",
     &Greetings,
     {"Hajime!", "Nazdar!", "Tě péro!", "Jak se vejde?", "Čest!", "Tak já hraju", "Zdar!",
      "Zdravím!", "Tak ať vyhraje lepší.", "Zahrajem si piškvorky?", "Tak co, rovně nebo šikmo?"}},
    {"Bored",
     &Bored,
     {"Baví tě to?", "Co se dá dělat?", "No jo.", "No to je zábava.", "Kolik jich tam ještě máš?",
      "Jen si hraj.", "Tohle mě nebaví.", "Dej mi pokoj.", "Už to nechci.",
      "Nedráždi zivor bosou nohou.", "Necht toho."}},
    {"YouLost",
     &YouLost,
     {"Ale to je mi líto.", "Nechceš si o tom promluvit?", "Hmm, to máš blbý.",
      "Tak snad někdy příště.", "Nic si z toho nedělej.", "To se musíte víc snažit, pane správce.",
      "Prohrál jste, saláte!", "Zkus trochu víc trénovat.", "Zkus to znova",
      "Třeba se to někdy naučíš", "Juch!"}},
    {"WinSuffix",
     &WinSuffix,
     {"Tři čuníci jdou...", "Vypadá to výborně.", "To by mělo vyjít.",
      "Snad jsem nic nepřehlídla..", "To snad pude.", "Že by?.", "Je to na dobré cestě.!",
      "Chro chro.", "Držte si klobouky...", ":-)", ":-))"}},
    {"GiveUp",
     &GiveUp,
     {"Tak kdo je tady vlastně zivor?", "Gratuluju", "Dobrá práce.", "Smekám klobouk.",
      "To se ti povedlo.", "Docela ti to de.", "To se budu muset taky naučit.",
      "Hmmmmm, dost dobrý.", "Ty to asi nehraješ prvně.", "To čumim.", "Vzdávám se."}},
    {"LetsStart",
     &LetsStart,
     {"Tak jak začnem", "Co třeba...", "Jdeme na to.", "Braň se, srabe!", "Tak se ukaž.",
      "Doufám, že umíš piškvorky.", "Do střehu!", "Bojíš se?", "Kam s ním?",
      "Tak to nebudem zdržovat.", "Pozor na zivor!"}},
    {"Cheeky",
     &Cheeky,
     {"To je drzost!", "Ty se cejtíš.", "Jak chceš.", "Odvážný začátek.", "To myslíš vážně?",
      "To bych nedělala.", "To se hned tak nevidí.", "Co to na mě zkoušíš?", "Ts ts ts?",
      "To teda nevim", "Jak libo"}},
    {"Gloomy",
     &Gloomy,
     {"Tady to smrdí.", ":-(", ":-((", "Bojim, bojim.", "Kví kví!", "To vypadá zle.",
      "Hmm, to není dobrý", "Aj ta krajta.", "Aj vaj", "Tohle zkončí špatně",
      "To už asi nedoženu."}},
};

// The system's converter reads the stored bytes as the texts, and so does the engine's own
// conversion for the terminal.
TEST(MessagesTest, EveryRemarkIsStoredAsItsWindows1250Text) {
    for (const TGroupText& G : Expected)
        for (int I = 0; I < RemarksPerGroup; ++I) {
            EXPECT_EQ(test::Utf8FromWindows1250((*G.Group)[I]), G.Texts[I]) << G.Name << " " << I;
            // Checking both converters against the same literal keeps a wrong stored byte from
            // being hidden by a matching error in the engine's own conversion.
            EXPECT_EQ(Cp1250ToUtf8((*G.Group)[I]), G.Texts[I]) << G.Name << " " << I;
        }
}

TEST(MessagesTest, DrawnRemarkFollowsTheGenerator) {
    // Each draw takes the next scripted number and uses it directly as the index; 10 and 0 cover
    // the last and first texts listed.
    test::TScriptedRandom Script({3, 10, 0});
    SetRandom(&Script);
    EXPECT_STREQ(DrawRemark(Greetings), Greetings[3]);
    EXPECT_STREQ(DrawRemark(Gloomy), Gloomy[10]);
    EXPECT_STREQ(DrawRemark(Bored), Bored[0]);
    // Script is a local object, so the pointer to it must be dropped before the test returns.
    SetRandom(nullptr);
}

TEST(MessagesTest, EveryRemarkOfAGroupOccurs) {
    Rng().Seed(12345);
    // The set holds pointers, so it counts distinct array entries without comparing their text.
    std::set<const char*> Seen;
    // With eleven equally likely remarks, 1000 draws miss one with a chance of about 11 ×
    // (10/11)^1000, below 1e-40.
    for (int I = 0; I < 1000; ++I) Seen.insert(DrawRemark(WinSuffix));
    EXPECT_EQ(Seen.size(), static_cast<size_t>(RemarksPerGroup));
}

} // namespace
} // namespace zivor
