// Making books: the record writer, the exact reader and the checks behind the zivor-book
// tool, and the tool itself, whose books the engine's lookup finds under every symmetry.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/Board.h"
#include "book/BookFile.h"
#include "book/BookLookup.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

using TStones = std::vector<std::pair<int, int>>;

// A record with the given fields, stored as is.
std::unique_ptr<TOpenning> Raw(const TStones& First, const TStones& Second, int W, int H,
                               int ReplyX, int ReplyY) {
    auto Op = std::make_unique<TOpenning>();
    for (auto [X, Y] : First) Op->FirstMoves.Add(new TOCoord(int8_t(X), int8_t(Y)));
    for (auto [X, Y] : Second) Op->SecondMoves.Add(new TOCoord(int8_t(X), int8_t(Y)));
    Op->Width = int8_t(W);
    Op->Height = int8_t(H);
    Op->MoveCount = int8_t(First.size() + Second.size());
    Op->ReplyX = int8_t(ReplyX);
    Op->ReplyY = int8_t(ReplyY);
    return Op;
}

// The bytes of a string.
std::vector<uint8_t> Bytes(const std::string& S) {
    return std::vector<uint8_t>(S.begin(), S.end());
}

// The problems of one record, checked for a file of parity digit Digit.
std::vector<TBookProblem> Problems(const TOpenning& Op, int Digit = 1) {
    std::vector<TBookProblem> Out;
    CheckBookEntry(Op, 0, Digit, Out);
    return Out;
}

// Whether a problem of that kind whose text holds Part was found.
bool HasProblem(const std::vector<TBookProblem>& Found, bool Error, const std::string& Part) {
    for (const TBookProblem& P : Found)
        if (P.Error == Error && P.Text.find(Part) != std::string::npos) return true;
    return false;
}

// How many of the problems are errors.
int ErrorCount(const std::vector<TBookProblem>& Found) {
    int N = 0;
    for (const TBookProblem& P : Found) N += P.Error;
    return N;
}

// A position four stones in, 'x' to move, every stone 5 or more squares from each edge.
TBookPosition CentralPosition() {
    TBookPosition P;
    P.ToMove = {{8, 8}, {11, 9}};
    P.Other = {{9, 10}, {10, 12}};
    P.Reply = {12, 11};
    return P;
}

TEST(BookFileTest, MakeBookEntryNormalisesWithTheSideToMoveFirst) {
    auto Op = MakeBookEntry(CentralPosition());
    EXPECT_EQ(DescribeBookEntry(*Op),
              "stones=4 width=13 height=14 reply=9,8 plus=0 minus=0 to-move=[8,6 5,5] "
              "other=[7,9 6,7]");
    EXPECT_EQ(ErrorCount(Problems(*Op)), 0);
    EXPECT_TRUE(Problems(*Op).empty());
    EXPECT_TRUE(AwayFromEdges(CentralPosition()));
}

TEST(BookFileTest, ValidationRefusesWhatCannotBeABookEntry) {
    struct TCase {
        const char* Name;
        TBookPosition Position;
        const char* Part;
    } Cases[] = {
        {"off the board", {{{20, 3}}, {}, {5, 5}}, "off the board"},
        {"square twice", {{{3, 3}}, {{3, 3}}, {5, 5}}, "given twice"},
        {"no stones", {{}, {}, {5, 5}}, "no stones"},
        {"reply occupied", {{{3, 3}}, {{4, 4}}, {4, 4}}, "occupied"},
        {"reply off the board", {{{3, 3}}, {{4, 4}}, {-1, 4}}, "off the board"},
    };
    for (const TCase& C : Cases)
        EXPECT_NE(ValidateBookPosition(C.Position).find(C.Part), std::string::npos) << C.Name;
    EXPECT_EQ(ValidateBookPosition(CentralPosition()), "");
    TBookPosition NoReply = CentralPosition();
    NoReply.Reply = {8, 8};
    EXPECT_EQ(ValidateBookPosition(NoReply, false), "");
}

// Records the engine would never match or would misapply, one fault each.
TEST(BookFileTest, CheckFindsRecordsTheEngineCannotUse) {
    struct TCase {
        const char* Name;
        std::unique_ptr<TOpenning> Op;
        int Digit;
        bool Error;
        const char* Part;
    };
    std::vector<TCase> Cases;
    Cases.push_back({"stones out of order", Raw({{5, 5}, {5, 6}}, {{6, 5}, {7, 7}}, 12, 12, 8, 8),
                     1, true, "out of order"});
    Cases.push_back(
        {"stone twice", Raw({{5, 6}, {5, 6}}, {{6, 5}, {7, 7}}, 12, 12, 8, 8), 1, true, "twice"});
    auto Miscounted = Raw({{5, 6}, {5, 5}}, {{7, 7}, {6, 5}}, 12, 12, 8, 8);
    Miscounted->MoveCount = 5;
    Cases.push_back({"wrong MoveCount", std::move(Miscounted), 2, true, "MoveCount is 5"});
    Cases.push_back({"wrong file", Raw({{5, 6}, {5, 5}}, {{7, 7}, {6, 5}}, 12, 12, 8, 8), 2, true,
                     "from .ob1 files, not .ob2"});
    Cases.push_back({"frame not at its origin",
                     Raw({{9, 9}, {7, 7}}, {{8, 8}, {7, 9}}, 14, 14, 8, 7), 1, true,
                     "smallest X is 7"});
    Cases.push_back({"box too small", Raw({{5, 6}, {5, 5}}, {{7, 7}, {6, 5}}, 6, 12, 8, 8), 1, true,
                     "Width is 6"});
    Cases.push_back({"box cut without an edge",
                     Raw({{3, 6}, {3, 5}}, {{7, 7}, {6, 5}}, 11, 12, 8, 8), 1, true,
                     "Width is 11 where the stones give 12"});
    Cases.push_back({"reply on a stone", Raw({{5, 6}, {5, 5}}, {{7, 7}, {6, 5}}, 12, 12, 7, 7), 1,
                     true, "occupied square"});
    Cases.push_back({"stone off the board", Raw({{25, 6}, {5, 5}}, {{7, 7}, {6, 5}}, 12, 12, 8, 8),
                     1, true, "off the board"});
    Cases.push_back({"stone of both sides", Raw({{7, 7}, {5, 5}}, {{7, 7}, {6, 5}}, 12, 12, 8, 8),
                     1, true, "both sides"});
    Cases.push_back({"near an edge", Raw({{3, 6}, {3, 5}}, {{7, 7}, {6, 5}}, 12, 12, 8, 8), 1,
                     false, "within 5 squares"});
    Cases.push_back({"unusual turn order", Raw({{7, 7}, {5, 6}, {5, 5}}, {{6, 5}}, 12, 12, 8, 8), 1,
                     false, "alternate play"});
    for (const TCase& C : Cases) {
        std::vector<TBookProblem> Found = Problems(*C.Op, C.Digit);
        EXPECT_TRUE(HasProblem(Found, C.Error, C.Part)) << C.Name;
    }
    // The well-formed twin of these records, and the same at the far edge of the board, where
    // the box may be cut anywhere from the largest coordinate up.
    EXPECT_EQ(ErrorCount(Problems(*Raw({{5, 6}, {5, 5}}, {{7, 7}, {6, 5}}, 12, 12, 8, 8))), 0);
    EXPECT_EQ(ErrorCount(Problems(*Raw({{5, 6}, {5, 5}}, {{7, 7}, {6, 5}}, 9, 12, 8, 8))), 0);
}

TEST(BookFileTest, ExactReaderReportsEveryDamageAndRoundTripsAWellFormedBook) {
    TOpenning_Book Book;
    PutBookEntry(Book, MakeBookEntry(CentralPosition()));
    TBookPosition Odd = CentralPosition();
    Odd.Other.push_back({7, 7});
    Odd.Reply = {6, 6};
    PutBookEntry(Book, MakeBookEntry(Odd));
    const std::string Good = EncodeBook(Book);

    TOpenning_Book Again;
    std::vector<TBookProblem> None;
    EXPECT_TRUE(ReadBookExact(Bytes(Good), Again, None));
    EXPECT_TRUE(None.empty());
    EXPECT_EQ(EncodeBook(Again), Good);

    std::string Negative = Good;
    Negative[3] = '\x80';
    std::string TooMany = Good;
    TooMany[0] = '\x03';
    std::string FirstCountHigh = Good;
    FirstCountHigh[4 + 13 + 2] = '\x01'; // third byte of the first record's FirstCount
    struct TCase {
        const char* Name;
        std::string Bytes;
        bool Exact;
        const char* Part;
    } Cases[] = {
        {"too short", Good.substr(0, 3), false, "too few"},
        {"negative count", Negative, false, "negative"},
        {"truncated", Good.substr(0, Good.size() - 1), false, "truncated"},
        {"count too large", TooMany, false, "announces 3"},
        {"trailing bytes", Good + "xyz", false, "3 bytes follow"},
        {"count field beyond 127", FirstCountHigh, true, "low byte"},
    };
    for (const TCase& C : Cases) {
        TOpenning_Book Read;
        std::vector<TBookProblem> Found;
        EXPECT_EQ(ReadBookExact(Bytes(C.Bytes), Read, Found), C.Exact) << C.Name;
        EXPECT_TRUE(HasProblem(Found, true, C.Part)) << C.Name;
    }
}

TEST(BookFileTest, PutUpdatesTheSameEntryAndRemoveDeletesByPositionOrReply) {
    TOpenning_Book Book;
    EXPECT_TRUE(PutBookEntry(Book, MakeBookEntry(CentralPosition())));
    TBookPosition Counted = CentralPosition();
    Counted.PlusCount = 7;
    Counted.MinusCount = 2;
    EXPECT_FALSE(PutBookEntry(Book, MakeBookEntry(Counted)));
    ASSERT_EQ(Book.Count(), 1);
    EXPECT_EQ(Book.Entry(0)->PlusCount, 7u);
    EXPECT_EQ(Book.Entry(0)->MinusCount, 2u);
    TBookPosition OtherReply = CentralPosition();
    OtherReply.Reply = {7, 7};
    EXPECT_TRUE(PutBookEntry(Book, MakeBookEntry(OtherReply)));
    EXPECT_EQ(Book.Count(), 2);

    std::vector<TBookProblem> Found;
    Book.Add(MakeBookEntry(OtherReply).release());
    CheckBookEntries(Book, 1, Found);
    EXPECT_TRUE(HasProblem(Found, false, "repeats record"));

    EXPECT_EQ(RemoveBookEntries(Book, *MakeBookEntry(OtherReply), true), 2);
    EXPECT_EQ(Book.Count(), 1);
    EXPECT_EQ(RemoveBookEntries(Book, *MakeBookEntry(OtherReply), false), 1);
    EXPECT_EQ(Book.Count(), 0);
}

TEST(BookFileTest, AMirrorImageIsReportedAsAnotherOrientation) {
    TOpenning_Book Book;
    PutBookEntry(Book, MakeBookEntry(CentralPosition()));
    EXPECT_EQ(FindOtherOrientation(Book, *MakeBookEntry(CentralPosition())), 0);
    TBookPosition Mirrored = CentralPosition();
    for (auto* List : {&Mirrored.ToMove, &Mirrored.Other})
        for (TBookSquare& S : *List) S.X = 19 - S.X;
    EXPECT_NE(FindOtherOrientation(Book, *MakeBookEntry(Mirrored)), 0);
}

// The result of one run of the tool.
struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs the built tool with Args in the working directory, capturing its output.
TRun RunTool(const std::vector<std::string>& Args) {
    std::vector<std::string> Words = {ZIVOR_BOOK_TOOL_PATH};
    Words.insert(Words.end(), Args.begin(), Args.end());
    test::TProgramRun R = test::RunProgram(Words, std::filesystem::current_path().string());
    return TRun{R.Status, R.Out, R.Err};
}

// The eight symmetries of the board, mapping a square onto its image.
TBookSquare BoardImage(int S, TBookSquare P) {
    const int L = BoardSize - 1;
    switch (S) {
    case 1:
        return {P.X, P.Y};
    case 2:
        return {L - P.X, P.Y};
    case 3:
        return {P.X, L - P.Y};
    case 4:
        return {L - P.X, L - P.Y};
    case 5:
        return {P.Y, P.X};
    case 6:
        return {L - P.Y, P.X};
    case 7:
        return {P.Y, L - P.X};
    default:
        return {L - P.Y, L - P.X};
    }
}

// A scratch directory whose folder "eng" takes the tool's books, and a board for lookups.
class BookToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetRunState();
        Base = Scratch.Path() + "/eng";
    }
    // Looks the position up with the engine playing Engine, on a board whose empty squares
    // are all worth 10; returns the squares the book raised to its favourite value.
    std::vector<std::pair<int, int>> Lookup(uint8_t Engine, const std::vector<TBookSquare>& XStones,
                                            const std::vector<TBookSquare>& OStones) {
        test::ResetRunState();
        Settings.BaseName = Base;
        Sides.MySide = Engine;
        SetupSides();
        std::memset(&Board, 0, sizeof Board);
        ResetBoard(Board);
        for (TBookSquare S : XStones) PlaceStone(SideX, int8_t(S.X), int8_t(S.Y), Board);
        for (TBookSquare S : OStones) PlaceStone(SideO, int8_t(S.X), int8_t(S.Y), Board);
        Turn.StoneCount = int32_t(XStones.size() + OStones.size());
        for (int X = 0; X < BoardSize; ++X)
            for (int Y = 0; Y < BoardSize; ++Y)
                if (Board.Cell(X, Y).Content == SideNone) Board.Cell(X, Y).Value[0] = 10;
        std::vector<std::pair<int, int>> Raised;
        if (!BookLookup(Board, 10)) return Raised;
        for (int X = 0; X < BoardSize; ++X)
            for (int Y = 0; Y < BoardSize; ++Y)
                if (Board.Cell(X, Y).Value[0] == BookFavouriteValue) Raised.emplace_back(X, Y);
        return Raised;
    }
    test::TScratchDir Scratch;
    std::string Base;
    TBoard Board;
};

TEST_F(BookToolTest, HelpExplainsTheCommandsAndTheFileChoice) {
    TRun Run = RunTool({"--help"});
    EXPECT_EQ(Run.Status, 0);
    for (const char* Part : {"Usage:", "add", "remove", "list", "check", "path", ".ob1", ".ob2",
                             "--to-move", "--engine", "--base", "--book"})
        EXPECT_NE(Run.Out.find(Part), std::string::npos) << Part;
    EXPECT_EQ(RunTool({}).Status, 2);
    EXPECT_EQ(RunTool({"frobnicate"}).Status, 2);
    EXPECT_EQ(RunTool({"add", "--bogus", "1"}).Status, 2);
}

// The book the tool writes is found under each of the eight symmetries of the position, with
// the reply mapped along.
TEST_F(BookToolTest, ABookWrittenByTheToolIsFoundUnderEverySymmetry) {
    TRun Run = RunTool(
        {"add", "--base", Base, "--x", "8,8 11,9", "--o", "9,10;10,12", "--reply", "12,11"});
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_NE(Run.Out.find("added to " + Base + "/eng.ob1"), std::string::npos) << Run.Out;
    // The report speaks of the squares the user gave, not of the record's shifted frame.
    EXPECT_NE(Run.Out.find("reply=12,11 plus=0 minus=0 to-move=[8,8 11,9] other=[9,10 10,12]"),
              std::string::npos)
        << Run.Out;
    EXPECT_TRUE(std::filesystem::exists(Base + "/eng.ob1"));

    const TBookPosition P = CentralPosition();
    for (int S = 1; S <= 8; ++S) {
        std::vector<TBookSquare> XStones, OStones;
        for (TBookSquare Q : P.ToMove) XStones.push_back(BoardImage(S, Q));
        for (TBookSquare Q : P.Other) OStones.push_back(BoardImage(S, Q));
        TBookSquare R = BoardImage(S, P.Reply);
        EXPECT_EQ(Lookup(SideX, XStones, OStones), (TStones{{R.X, R.Y}})) << "symmetry " << S;
    }
    // The engine playing the other side does not take the position for its own.
    EXPECT_TRUE(Lookup(SideO, P.ToMove, P.Other).empty());

    Run = RunTool({"check", Base + "/eng.ob1"});
    EXPECT_EQ(Run.Status, 0) << Run.Out;
    EXPECT_NE(Run.Out.find("1 record, 0 errors, 0 warnings"), std::string::npos) << Run.Out;
}

TEST_F(BookToolTest, OddPositionsGoToTheSecondFileWithTheSideToMoveFirst) {
    TRun Run = RunTool({"add", "--base", Base, "--x", "8,8 11,9 7,7", "--o", "9,10 10,12",
                        "--reply", "12,11", "--plus", "3", "--minus", "1"});
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_FALSE(std::filesystem::exists(Base + "/eng.ob1"));
    Run = RunTool({"list", Base + "/eng.ob2"});
    EXPECT_EQ(Run.Status, 0);
    EXPECT_NE(Run.Out.find("plus=3 minus=1 to-move=[8,10 7,8]"), std::string::npos) << Run.Out;
    // 'o' is to move, so only an engine playing 'o' finds it; 3/1 stays below T = 10.
    EXPECT_TRUE(Lookup(SideX, {{8, 8}, {11, 9}, {7, 7}}, {{9, 10}, {10, 12}}).empty());
    Lookup(SideO, {{8, 8}, {11, 9}, {7, 7}}, {{9, 10}, {10, 12}});
    EXPECT_EQ(Board.Cell(12, 11).Value[0], 10 * 4 / 2);

    Run = RunTool({"path", "--base", "/games/zivor", "--stones", "5"});
    EXPECT_EQ(Run.Out, "/games/zivor/zivor.ob2\n");
}

// A record knows no colours: made for 'o' to move, it steers 'x' in the position with the
// colours exchanged, as the engine's own stones are always the side to move.
TEST_F(BookToolTest, ARecordServesWhicheverColourHasTheStonesOfTheSideToMove) {
    TRun Run = RunTool({"add", "--base", Base, "--x", "8,8 11,9", "--o", "9,10 10,12", "--to-move",
                        "o", "--reply", "12,11"});
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_EQ(Lookup(SideO, {{8, 8}, {11, 9}}, {{9, 10}, {10, 12}}), (TStones{{12, 11}}));
    EXPECT_EQ(Lookup(SideX, {{9, 10}, {10, 12}}, {{8, 8}, {11, 9}}), (TStones{{12, 11}}));
    EXPECT_TRUE(Lookup(SideX, {{8, 8}, {11, 9}}, {{9, 10}, {10, 12}}).empty());
}

// With --engine the tool names the books the engine program itself reads: the rule applied to
// the program's real path.
TEST_F(BookToolTest, PathOfAnEngineProgramFollowsTheEnginesRule) {
    namespace fs = std::filesystem;
    fs::create_directories(Scratch.Path() + "/bin.d");
    fs::create_directories(Scratch.Path() + "/links");
    test::WriteFile(Scratch.Path() + "/bin.d/zivor", "");
    test::WriteFile(Scratch.Path() + "/bin.d/zivor.exe", "");
    fs::create_symlink(Scratch.Path() + "/bin.d/zivor", Scratch.Path() + "/links/zivor");
    const std::string Real = fs::canonical(Scratch.Path()).string() + "/bin.d/";
    const std::pair<std::string, std::string> Cases[] = {
        {Scratch.Path() + "/bin.d/zivor", Real + "Zivor/Zivor.ob1"},
        {Scratch.Path() + "/bin.d/zivor.exe", Real + "zivor/zivor.ob1"},
        {Scratch.Path() + "/links/zivor", Real + "Zivor/Zivor.ob1"},
        {"/no/such.dir/zivor", "/no/such.dir/Zivor/Zivor.ob1"},
    };
    for (const auto& [Program, Book] : Cases) {
        TRun Run = RunTool({"path", "--engine", Program, "--stones", "4"});
        EXPECT_EQ(Run.Status, 0) << Program;
        EXPECT_EQ(Run.Out, Book + "\n") << Program;
    }
    EXPECT_EQ(RunTool({"path", "--engine", "zivor", "--base", "x", "--stones", "4"}).Status, 2);
    TRun Run = RunTool({"add", "--engine", Scratch.Path() + "/links/zivor", "--x", "9,9", "--o",
                        "10,10", "--reply", "8,8"});
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_TRUE(fs::exists(Real + "Zivor/Zivor.ob1"));
}

TEST_F(BookToolTest, EditsUpdateCountersRemoveEntriesAndRefuseWrongOrDamagedFiles) {
    const std::string File = Base + "/eng.ob1";
    std::vector<std::string> Position = {"--x", "8,8 11,9", "--o", "9,10 10,12"};
    auto With = [&](std::vector<std::string> Head, std::vector<std::string> Tail) {
        Head.insert(Head.end(), Position.begin(), Position.end());
        Head.insert(Head.end(), Tail.begin(), Tail.end());
        return Head;
    };
    ASSERT_EQ(RunTool(With({"add", "--book", File}, {"--reply", "12,11"})).Status, 0);
    TRun Run = RunTool(With({"add", "--book", File}, {"--reply", "12,11", "--plus", "7"}));
    EXPECT_EQ(Run.Status, 0);
    EXPECT_NE(Run.Out.find("updated in"), std::string::npos) << Run.Out;
    Run = RunTool({"list", File});
    EXPECT_NE(Run.Out.find("1 record\n"), std::string::npos) << Run.Out;
    EXPECT_NE(Run.Out.find("plus=7"), std::string::npos) << Run.Out;

    // A four-stone position never goes into a file the engine reads for odd counts.
    Run = RunTool(With({"add", "--book", Base + "/eng.ob2"}, {"--reply", "12,11"}));
    EXPECT_EQ(Run.Status, 2);
    EXPECT_NE(Run.Err.find("belongs in a .ob1 file"), std::string::npos) << Run.Err;
    EXPECT_FALSE(std::filesystem::exists(Base + "/eng.ob2"));

    EXPECT_EQ(RunTool(With({"remove", "--book", File}, {"--reply", "1,1"})).Status, 1);
    EXPECT_EQ(RunTool(With({"remove", "--book", File}, {})).Status, 0);
    EXPECT_NE(RunTool({"list", File}).Out.find("0 records"), std::string::npos);

    // A damaged book is reported and left alone.
    std::string Damaged = test::ReadFile(File) + "junk";
    test::WriteFile(File, Damaged);
    Run = RunTool(With({"add", "--book", File}, {"--reply", "12,11"}));
    EXPECT_EQ(Run.Status, 2);
    EXPECT_EQ(test::ReadFile(File), Damaged);
    Run = RunTool({"check", File});
    EXPECT_EQ(Run.Status, 1);
    EXPECT_NE(Run.Out.find("4 bytes follow the last record"), std::string::npos) << Run.Out;
    Run = RunTool({"list", File});
    EXPECT_EQ(Run.Status, 2);
    EXPECT_NE(Run.Err.find("4 bytes follow the last record"), std::string::npos) << Run.Err;
    test::WriteFile(File, std::string("\1\0\0\0", 4) + std::string(6, '\5')); // cut short
    EXPECT_EQ(RunTool({"list", File}).Status, 2);
}

TEST_F(BookToolTest, CheckReportsRecordsOutOfOrder) {
    TOpenning_Book Book;
    Book.Add(Raw({{5, 5}, {5, 6}}, {{6, 5}, {7, 7}}, 12, 12, 8, 8).release());
    std::filesystem::create_directories(Base);
    test::WriteFile(Base + "/eng.ob1", EncodeBook(Book));
    TRun Run = RunTool({"check", Base + "/eng.ob1"});
    EXPECT_EQ(Run.Status, 1);
    EXPECT_NE(Run.Out.find("error: record 0: FirstMoves is out of order"), std::string::npos)
        << Run.Out;
}

} // namespace
} // namespace zivor
