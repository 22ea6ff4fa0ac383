// The brain protocol's line parser and line splitter: every command form, the tolerated
// spellings, and the lines that must be refused.

#include <string>
#include <vector>

#include "brain/BrainCommands.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

using K = TCommandKind;

// Trailing fields a row leaves out are still expectations: {"START 20", K::Start, 20} also demands
// that B and C are 0 and Key is empty. Only Text can opt out of its check.
struct TParseCase {
    const char* Line;
    TCommandKind Kind;
    int32_t A = 0, B = 0, C = 0;
    const char* Key = "";
    const char* Text = nullptr; // nullptr: not checked
};

// Uses EXPECT rather than ASSERT, so one bad row reports each wrong field and the rest of the
// table still runs.
void ExpectParses(const TCommand& Got, const TParseCase& Case) {
    EXPECT_EQ(Got.Kind, Case.Kind) << '"' << Case.Line << '"';
    EXPECT_EQ(Got.A, Case.A) << Case.Line;
    EXPECT_EQ(Got.B, Case.B) << Case.Line;
    EXPECT_EQ(Got.C, Case.C) << Case.Line;
    EXPECT_EQ(Got.Key, Case.Key) << Case.Line;
    // Null and "" differ here: the "INFO rule" row demands an empty Text, while "TURN 10,5" leaves
    // it unchecked.
    if (Case.Text) {
        EXPECT_EQ(Got.Text, Case.Text) << Case.Line;
    }
}

TEST(BrainCommandsTest, CommandsInAnyCaseWithBlanksAroundTheNumbers) {
    // An INFO key is expected in lower case and its value without outer blanks, so "info TIME_LEFT
    // -20 " gives "time_left" and "-20". Unknown commands hand back their first word as typed;
    // "TURN10,10" has no blank and so is one such word. END and YXSTOP tolerate trailing words,
    // unlike BEGIN, which is malformed with them.
    const TParseCase Cases[] = {
        {"START 20", K::Start, 20},
        {"start\t20 ", K::Start, 20},
        {"RectStart 20 , 20", K::RectStart, 20, 20},
        {"RESTART", K::Restart},
        {"  begin  ", K::Begin},
        {"TURN 10,5", K::Turn, 10, 5},
        {"turn  0 ,\t19 ", K::Turn, 0, 19},
        {"TURN -1,25", K::Turn, -1, 25}, // off the board is the session's to refuse
        {"TAKEBACK 3,4", K::Takeback, 3, 4},
        {"Board", K::Board},
        {"ABOUT", K::About},
        {"END", K::End},
        {"end of everything", K::End},
        {"INFO timeout_turn 500", K::Info, 0, 0, 0, "timeout_turn", "500"},
        {"info TIME_LEFT   -20 ", K::Info, 0, 0, 0, "time_left", "-20"},
        {"INFO folder /tmp/my games", K::Info, 0, 0, 0, "folder", "/tmp/my games"},
        {"INFO rule", K::Info, 0, 0, 0, "rule", ""},
        {"", K::Empty},
        {" \t ", K::Empty},
        {"SWAP2BOARD", K::Swap2Board},
        {" swap2board\t", K::Swap2Board},
        {"SWAP2", K::Unknown, 0, 0, 0, "", "SWAP2"},
        {"PLAY 1,1", K::Unknown, 0, 0, 0, "", "PLAY"},
        {"TURN10,10", K::Unknown, 0, 0, 0, "", "TURN10,10"},
        {"YXSHOWINFO", K::YxShowInfo},
        {"yxboard", K::YxBoard},
        {"YXNBEST 3", K::YxNBest, 3},
        {"yxnbest  10 ", K::YxNBest, 10},
        {"YXHASHCLEAR", K::YxHashClear},
        {"STOP", K::Stop},
        {"yxstop", K::Stop},
        {"YXSTOP now", K::Stop},
        {"YXBALANCEONE 3", K::Unknown, 0, 0, 0, "", "YXBALANCEONE"},
        {"yxswap2step1", K::Unknown, 0, 0, 0, "", "yxswap2step1"},
    };
    for (const TParseCase& Case : Cases) ExpectParses(ParseCommand(Case.Line), Case);
}

TEST(BrainCommandsTest, MalformedArgumentsAreRefusedWithAReason) {
    // These start with known words, so they must come back as Malformed and not Unknown. DONE is
    // here because it has meaning only to ParseBoardLine, and 9999999999 because it does not fit a
    // 32-bit coordinate.
    const char* Lines[] = {
        "START",      "START twenty", "START 20,20", "RECTSTART 20",      "RECTSTART 20,20,1",
        "TURN",       "TURN 10",      "TURN 10,",    "TURN ,10",          "TURN 1,2,3",
        "TURN a,b",   "TURN 1;2",     "TURN 1.5,2",  "TURN 9999999999,1", "TAKEBACK",
        "TAKEBACK 1", "BEGIN now",    "RESTART 1",   "ABOUT me",          "BOARD 1",
        "INFO",       "DONE",         "TURN + 1,2",  "TURN 1 2,3",        "SWAP2BOARD 3",
        "YXBOARD 1",  "YXNBEST",      "YXNBEST x",   "YXNBEST 1,2",       "YXSHOWINFO 2",
    };
    for (const char* Line : Lines) {
        TCommand Got = ParseCommand(Line);
        EXPECT_EQ(Got.Kind, K::Malformed) << '"' << Line << '"';
        // Only the presence of a reason is checked, so its wording can change freely.
        EXPECT_FALSE(Got.Text.empty()) << Line;
    }
}

TEST(BrainCommandsTest, BoardLinesAreStonesDoneOrEnd) {
    // The parser does not judge the stone code: "5,5,3" is a well-formed Stone, and refusing code
    // 3 is left to the session. Inside a block "TURN 1,1" is not a command but a malformed line.
    const TParseCase Cases[] = {
        {"10,10,1", K::Stone, 10, 10, 1},
        {" 0 , 19 , 2 ", K::Stone, 0, 19, 2},
        {"5,5,3", K::Stone, 5, 5, 3},
        {"done", K::Done},
        {"DONE ", K::Done},
        {"End", K::End},
        {"", K::Empty},
        {"10,10", K::Malformed},
        {"10,10,1,1", K::Malformed},
        {"TURN 1,1", K::Malformed},
        {"x,y,z", K::Malformed},
    };
    for (const TParseCase& Case : Cases) ExpectParses(ParseBoardLine(Case.Line), Case);
}

// A swap2 opening's stones may come as X,Y lines, their colours given by their order; the
// coded lines stay as they are.
TEST(BrainCommandsTest, Swap2LinesMayLeaveTheCodeOut) {
    // An explicit code 0 stays a Stone, so Kind, not C == 0, tells a missing code from a zero one.
    const TParseCase Cases[] = {
        {"7,7", K::OrderedStone, 7, 7},
        {" 8 , 9 ", K::OrderedStone, 8, 9},
        {"7,7,0", K::Stone, 7, 7, 0},
        {"10,10,1", K::Stone, 10, 10, 1},
        {"DONE", K::Done},
        {"7", K::Malformed},
        {"7,7,1,1", K::Malformed},
        {"7,x", K::Malformed},
    };
    // The true argument admits the two-number form; without it "10,10" is Malformed, as the test
    // above expects.
    for (const TParseCase& Case : Cases) ExpectParses(ParseBoardLine(Case.Line, true), Case);
}

TEST(BrainCommandsTest, IntegersTakeASignAndBlanksOnly) {
    int64_t V = 0;
    EXPECT_TRUE(ParseInteger(" 2147483647 ", V));
    EXPECT_EQ(V, 2147483647);
    EXPECT_TRUE(ParseInteger("-300", V));
    EXPECT_EQ(V, -300);
    EXPECT_TRUE(ParseInteger("+7", V));
    EXPECT_EQ(V, 7);
    // The last value has 19 digits and would fit an int64_t, yet it must be refused: the accepted
    // range is narrower than the output type.
    for (const char* Bad : {"", "-", "12a", "1 2", "0x10", "1234567890123456789"})
        EXPECT_FALSE(ParseInteger(Bad, V)) << Bad;
}

// Feeds Text to a fresh splitter in pieces of Step bytes; the lines completed.
std::vector<std::string> Split(const std::string& Text, size_t Step) {
    TLineSplitter Splitter;
    std::vector<std::string> Lines;
    // Step must not be 0, or the loop never advances. The last piece may be shorter, since substr
    // stops at the end of Text.
    for (size_t I = 0; I < Text.size(); I += Step) Splitter.Feed(Text.substr(I, Step), Lines);
    return Lines;
}

TEST(BrainCommandsTest, LinesEndInCrLfLfOrCrHoweverTheInputIsCut) {
    // In "D\r\r\nE" the first CR ends D and the following CR LF ends an empty line, hence the ""
    // before E. The tail "unfinished" has no line end and must not appear.
    const std::string Text = "A\r\nB\nC\rD\r\r\nE\n\nunfinished";
    const std::vector<std::string> Expected = {"A", "B", "C", "D", "", "E", ""};
    // Step 2 cuts both CR LF pairs in half, step 3 keeps them whole, and 100 feeds everything at
    // once.
    for (size_t Step : {1u, 2u, 3u, 100u}) EXPECT_EQ(Split(Text, Step), Expected) << Step;
    // A CR that ends one read is a line end at once, and the LF of the next read belongs to it.
    TLineSplitter Splitter;
    std::vector<std::string> Lines;
    Splitter.Feed("TURN 1,1\r", Lines);
    // Holding the line back until the next byte would stall a sender that waits for the answer
    // before writing more.
    EXPECT_EQ(Lines, (std::vector<std::string>{"TURN 1,1"}));
    Splitter.Feed("\nEND\n", Lines);
    // Feed appends to Lines, so the first line is still there; counting the LF as a second line
    // end would put an empty string between the two.
    EXPECT_EQ(Lines, (std::vector<std::string>{"TURN 1,1", "END"}));
}

TEST(BrainCommandsTest, AHugeLineIsCutAndTheNextOneIsIntact) {
    std::string Huge(1u << 20, 'z');
    // The long line spans 1048576 / 4096 = 256 full pieces before its line end arrives, so the
    // limit has to hold across calls to Feed.
    auto Lines = Split(Huge + "\nABOUT\n", 4096);
    // Exactly two lines means the excess was dropped, not passed on as further lines. ASSERT
    // guards the indexing below.
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[0].size(), TLineSplitter::MaxLineBytes);
    EXPECT_EQ(Lines[1], "ABOUT");
}

} // namespace
} // namespace zivor
