// zivor-book: the command-line tool that makes, edits, lists and checks the engine's opening
// books. It writes exactly the file format the engine reads and normalises positions with the
// engine's own code, so that what it stores is what the engine's lookup compares against.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "book/BookFile.h"
#include "book/BookLookup.h"
#include "runwide/EngineOptions.h"
#include "platform/Files.h"
#include "runwide/EnginePaths.h"

namespace {

using namespace zivor;

// Exit statuses of the tool.
constexpr int ExitOk = 0;
constexpr int ExitFound = 1; // check found an error, or remove found nothing to remove
constexpr int ExitUsage = 2; // bad usage or unreadable input

// Largest book or board file the tool reads.
constexpr size_t MaxToolFileBytes = size_t{64} << 20;

// The text of --help.
const char* const HelpText =
    R"(zivor-book: make, edit, list and check opening books of the zivor engine.

Usage:
  zivor-book add    BOOK POSITION --reply X,Y [--plus N] [--minus N]
  zivor-book remove BOOK POSITION [--reply X,Y]
  zivor-book list   FILE
  zivor-book check  FILE
  zivor-book path   (--engine PROGRAM | --base NAME) --stones N
  zivor-book --help
  zivor-book --version

BOOK names the book file: --engine PROGRAM (the books of that engine program), --base NAME
(the books of the base name NAME) or --book FILE (that file).

POSITION is either the stones of both sides,
  --x "X,Y X,Y ..."   the stones of the side playing 'x'
  --o "X,Y X,Y ..."   the stones of the side playing 'o'
or a board file in the engine's "Plocha.dat" format (20 lines of 20 characters, where
'x' and 'o' are stones and everything else is empty),
  --board FILE
and, in both cases, the side to move,
  --to-move x|o       may be left out when the stone counts tell: with as many 'x' as
                      'o' stones 'x' moves, with one 'x' more 'o' moves.
Squares are board coordinates 0..19 written X,Y: X is the character position within a
line of "Plocha.dat" and Y the line number, the order of the engine's answer in "Tah.dat".
Several squares are separated by blanks or ';'.

Commands:
  add     Puts the position and its reply into the book, normalised as the engine stores
          it: the stones of the side to move form the record's FirstMoves, the lists are
          sorted, the position is shifted into its frame. A record with the same position
          and reply gets the new counters instead. --plus and --minus set the two counters
          (both 0 by default). With minus 0 the engine gives the reply the value 20000
          whatever plus is; otherwise, when plus/minus exceeds the threshold (stone count
          + 10 for an even count, + 5 for an odd one), the value becomes 20000, and
          below it the reply's value is multiplied by (plus+1)/(minus+1).
          A record holds no colours, only the stones of the side to move and those of
          the other side: the engine looks up every position it is asked to move in
          with its own stones as the side to move, whether it plays 'x' or 'o'. So a
          record made with 'o' to move also steers 'x' when 'x' is to move with those
          stones, the colours exchanged. Records are compared over the stone count and
          then only over the common length of the two stone lists, so a record can also
          match a position of the same stone count whose lists are longer or shorter.
          The engine finds an entry under all eight mirror and rotation images when
          every stone keeps 5 squares from every edge; the tool notes positions nearer
          an edge, and positions the book already holds in another orientation. The
          tool reports the record in board coordinates.
  remove  Deletes the records of the position; with --reply only the one with that reply.
  list    Prints every record in file order, in the record's own frame (coordinates
          after normalisation, not board coordinates). Exit status 2 when the file is
          damaged (truncated, or with bytes after the last record); the records it could
          read are still printed.
  check   Reports records the engine would never match or would misapply (errors: file
          truncated or longer than its count, wrong counts, stones out of order or off the
          board, not normalised, wrong file for the stone count, reply on a stone) and
          doubtful ones (warnings). Exit status 1 when it finds an error.
  path    Prints the book file the engine reads for a position with N stones.

Which file: the engine reads one book per parity of the stone count, positions with an
even number of stones from NAME/BASE.ob1 and those with an odd number from NAME/BASE.ob2.
NAME, the base name, is the engine's program path without the extension of its file name;
when the file name has none, NAME is the program's folder followed by "/Zivor". BASE is
the last part of NAME. For /games/zivor.exe the books are /games/zivor/zivor.ob1 and .ob2;
for /usr/local/bin/zivor they are /usr/local/bin/Zivor/Zivor.ob1 and .ob2. With --engine
PROGRAM the tool applies this rule to the program's real path (symbolic links followed, as
the engine sees it), with --base NAME it takes NAME as given; both pick the file by the
stone count of the position. With --book FILE it refuses a .ob1 or .ob2 file of the wrong
parity.

Exit status: 0 success, 1 check found errors or remove found nothing, 2 bad usage or
unreadable input.
)";

// Options of one call.
struct TOptions {
    // The first argument that is not an option or an option's value; it may stand after options.
    std::string Command;
    std::vector<std::string> Files;            // arguments that are not options
    // Keys are stored without the dashes. ParseArguments admits known names only and refuses a
    // repeated one, so each entry is exactly what the user gave.
    std::map<std::string, std::string> Values; // --name value
};

// Reports a usage error and returns the usage exit status.
int UsageError(const std::string& Text) {
    std::cerr << "zivor-book: " << Text << "\n(see zivor-book --help)\n";
    return ExitUsage;
}

// Parses a whole decimal number into Value; false when Text is anything else or out of range.
bool ParseNumber(const std::string& Text, long long Low, long long High, long long& Value) {
    // Without this test an empty text would pass as 0: strtoll converts nothing and leaves End at
    // the closing zero byte, just as after a complete number.
    if (Text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure.
    errno = 0;
    char* End = nullptr;
    long long V = std::strtoll(Text.c_str(), &End, 10);
    // The test on End refuses trailing characters, as in "12a", and errno catches numbers too
    // large for long long. Value is written only after all tests, so the caller's variable is
    // unchanged on failure.
    if (errno != 0 || *End != '\0' || V < Low || V > High) return false;
    Value = V;
    return true;
}

// Parses "X,Y" into a square.
bool ParseSquare(const std::string& Text, TBookSquare& Square) {
    // The split is at the first comma. In "3,4,5" the second part is "4,5", which ParseNumber
    // refuses because it stops at the comma.
    size_t Comma = Text.find(',');
    long long X = 0, Y = 0;
    if (Comma == std::string::npos || !ParseNumber(Text.substr(0, Comma), -1000, 1000, X) ||
        !ParseNumber(Text.substr(Comma + 1), -1000, 1000, Y))
        return false;
    // The limits of ±1000 are wider than the board: they keep the casts to int exact, while a
    // square such as 25,3 is still parsed here. ReadPositionOptions passes the finished position
    // to ValidateBookPosition.
    Square = TBookSquare{static_cast<int>(X), static_cast<int>(Y)};
    return true;
}

// Parses a list of squares separated by blanks or ';'.
bool ParseSquares(const std::string& Text, std::vector<TBookSquare>& Squares, std::string& Bad) {
    std::string Token;
    auto Flush = [&]() {
        // An empty token is no error, so separators may stand at either end or follow each other:
        // "1,2;; 3,4" gives two squares.
        if (Token.empty()) return true;
        TBookSquare S;
        if (!ParseSquare(Token, S)) {
            // The caller quotes this token in its message. Squares parsed before it remain in the
            // list, so the list must not be used after a failure.
            Bad = Token;
            return false;
        }
        Squares.push_back(S);
        Token.clear();
        return true;
    };
    for (char C : Text) {
        if (C == ' ' || C == ';' || C == '\t') {
            if (!Flush()) return false;
        } else {
            Token.push_back(C);
        }
    }
    // The last square usually has no separator after it; without this call "1,2 3,4" would give
    // only 1,2.
    return Flush();
}

// Reads the stones of a board file as the engine reads "Plocha.dat" (see ReadBoardText).
bool ReadBoardFile(const std::string& Path, std::vector<TBookSquare>& XStones,
                   std::vector<TBookSquare>& OStones) {
    // The result is empty when the file cannot be read within the size limit; both stone lists
    // then stay as they were.
    auto Data = ReadBinaryFile(Path, MaxToolFileBytes);
    if (!Data) return false;
    ReadBoardText(std::string(Data->begin(), Data->end()), XStones, OStones);
    return true;
}

// Reads the position options into Position; returns an error text or empty on success.
std::string ReadPositionOptions(const TOptions& Options, TBookPosition& Position, bool NeedReply) {
    std::vector<TBookSquare> XStones, OStones;
    // The pointer keeps "not given" (null) apart from "given but empty". So --x "" beside --board
    // still counts as giving both and is refused.
    auto Value = [&](const char* Name) -> const std::string* {
        auto It = Options.Values.find(Name);
        return It == Options.Values.end() ? nullptr : &It->second;
    };
    if (const std::string* Board = Value("board")) {
        if (Value("x") || Value("o")) return "give either --board or --x and --o, not both";
        if (!ReadBoardFile(*Board, XStones, OStones)) return "cannot read the board file " + *Board;
    } else {
        std::string Bad;
        // A side whose option is left out simply has no stones. With neither --x nor --o the
        // counts are 0 and 0, and the rule below gives the move to 'x'.
        if (const std::string* Xs = Value("x"); Xs && !ParseSquares(*Xs, XStones, Bad))
            return "not a square X,Y: \"" + Bad + "\"";
        if (const std::string* Os = Value("o"); Os && !ParseSquares(*Os, OStones, Bad))
            return "not a square X,Y: \"" + Bad + "\"";
    }
    char Mover = 0;
    if (const std::string* ToMove = Value("to-move")) {
        if (*ToMove != "x" && *ToMove != "o") return "--to-move takes x or o";
        Mover = (*ToMove)[0];
        // With 'x' to move the usual counts are equal, with 'o' there is one 'x' more. For
        // example, 3 'x' and 2 'o' with --to-move x bring the note, but the position is still
        // accepted as given.
        bool Usual =
            Mover == 'x' ? XStones.size() == OStones.size() : XStones.size() == OStones.size() + 1;
        if (!Usual)
            std::cerr << "zivor-book: note: with " << XStones.size() << " 'x' and "
                      << OStones.size() << " 'o' stones '" << Mover
                      << "' to move is not the usual turn order\n";
    } else if (XStones.size() == OStones.size()) {
        Mover = 'x';
    } else if (XStones.size() == OStones.size() + 1) {
        Mover = 'o';
    } else {
        // Without --to-move the counts must fit regular play: 4 and 4 mean 'x', 4 and 3 mean 'o',
        // while 5 and 3 or 3 and 4 end here.
        return "the stone counts do not tell who is to move; give --to-move x or o";
    }
    // From here on the stones are kept by role and no longer by colour. With 4 'x' and 3 'o', 'o'
    // is to move: ToMove gets the 3 'o' stones and Other the 4 'x' stones.
    Position.ToMove = Mover == 'x' ? XStones : OStones;
    Position.Other = Mover == 'x' ? OStones : XStones;
    long long Number = 0;
    if (const std::string* Plus = Value("plus")) {
        // long long holds the whole range of uint32_t, so a number that is too large is refused
        // here and not cut down by the cast.
        if (!ParseNumber(*Plus, 0, UINT32_MAX, Number))
            return "--plus takes a number 0..4294967295";
        Position.PlusCount = static_cast<uint32_t>(Number);
    }
    if (const std::string* Minus = Value("minus")) {
        if (!ParseNumber(*Minus, 0, UINT32_MAX, Number))
            return "--minus takes a number 0..4294967295";
        Position.MinusCount = static_cast<uint32_t>(Number);
    }
    const std::string* Reply = Value("reply");
    // A reply that is given must be well formed even where it may be left out, as in remove. The
    // validation below is told whether there is one, so that an unset Reply is not taken for the
    // user's square.
    if (Reply && !ParseSquare(*Reply, Position.Reply)) return "--reply takes a square X,Y";
    if (NeedReply && !Reply) return "give the reply square with --reply X,Y";
    std::string Invalid = ValidateBookPosition(Position, Reply != nullptr);
    return Invalid;
}

// The base name the engine started as Program uses: the rule applied to the program's real
// path, as the operating system reports it to the running engine.
std::string EngineBaseName(const std::string& Program) {
    std::error_code Failed;
    // canonical needs an existing file. When it fails, the name is used as typed, so the book
    // names can also be worked out for a program that is not there.
    std::filesystem::path Real = std::filesystem::canonical(Program, Failed);
    return BaseNameFromPath(Failed ? Program : Real.string());
}

// The base name from --engine or --base, or nothing when neither is given; sets Error when
// both are.
std::optional<std::string> BaseNameOption(const TOptions& Options, std::string& Error) {
    auto Engine = Options.Values.find("engine");
    auto Base = Options.Values.find("base");
    bool HasEngine = Engine != Options.Values.end(), HasBase = Base != Options.Values.end();
    // An empty result has two meanings, a conflict or neither option given, and only Error tells
    // them apart. Callers therefore have to look at Error before the result.
    if (HasEngine && HasBase) {
        Error = "give either --engine PROGRAM or --base NAME, not both";
        return std::nullopt;
    }
    if (HasEngine) return EngineBaseName(Engine->second);
    if (HasBase) return Base->second;
    return std::nullopt;
}

// The book file a position of StoneCount stones goes into, from --book, --engine or --base;
// sets Error when none or more than one is given or the named file has the wrong parity.
std::string TargetFile(const TOptions& Options, int32_t StoneCount, std::string& Error) {
    auto Book = Options.Values.find("book");
    std::optional<std::string> Base = BaseNameOption(Options, Error);
    // Error is used as the sign of failure, so the caller must pass it in empty; EditCommand has
    // returned already if it held any text.
    if (!Error.empty()) return {};
    bool HasBook = Book != Options.Values.end();
    // The two sides are equal when both a file and a base name are given and when neither is, so
    // one test covers both mistakes.
    if (HasBook == Base.has_value()) {
        Error = "give the book as --book FILE, --engine PROGRAM or --base NAME";
        return {};
    }
    // Here the stone count itself picks the file name, so the parity test below is needed only for
    // a file named by --book.
    if (Base) return BookFileName(*Base, StoneCount);
    int Digit = BookFileDigit(Book->second);
    int Wanted = BookDigitForStones(StoneCount);
    // A digit of 0 means that the name ends in neither .ob1 nor .ob2. A position of 7 stones wants
    // digit 2, so a file ending in .ob1 is refused, while one named "my.book" gets only the note
    // below.
    if (Digit != 0 && Digit != Wanted) {
        Error = "a position with " + std::to_string(StoneCount) + " stones belongs in a .ob" +
                std::to_string(Wanted) + " file; the engine never reads it from " + Book->second;
        return {};
    }
    if (Digit == 0)
        std::cerr << "zivor-book: note: the engine reads positions with " << StoneCount
                  << " stones from a file ending in .ob" << Wanted << "\n";
    return Book->second;
}

// Squares in board coordinates, separated by blanks; "-" for none.
std::string SquaresText(const std::vector<TBookSquare>& Squares) {
    std::string Text;
    for (const TBookSquare& S : Squares) {
        if (!Text.empty()) Text += ' ';
        Text += std::to_string(S.X);
        Text += ',';
        Text += std::to_string(S.Y);
    }
    return Text.empty() ? "-" : Text;
}

// One line describing a position as the user gave it, in board coordinates.
std::string DescribeBoardPosition(const TBookPosition& Position) {
    // The reply is wrapped in a list of one so that SquaresText can write it like the stones.
    return "stones=" + std::to_string(Position.ToMove.size() + Position.Other.size()) +
           " reply=" + SquaresText({Position.Reply}) +
           " plus=" + std::to_string(Position.PlusCount) +
           " minus=" + std::to_string(Position.MinusCount) + " to-move=[" +
           SquaresText(Position.ToMove) + "] other=[" + SquaresText(Position.Other) +
           "] (board coordinates)";
}

// Prints the problems found in a book.
void PrintProblems(const std::vector<TBookProblem>& Problems, std::ostream& Out) {
    for (const TBookProblem& P : Problems) {
        Out << (P.Error ? "error: " : "warning: ");
        // A negative record number marks a problem of the file as a whole, which belongs to no
        // single record.
        if (P.Record >= 0)
            Out << "record " << P.Record << ": ";
        else
            Out << "file: ";
        Out << P.Text << "\n";
    }
}

// Reads a book file for the tool. A missing file is an empty book when MayBeMissing is set.
// Returns false, having said why, when the file cannot be read.
bool ReadToolBook(const std::string& Path, bool MayBeMissing, TOpenning_Book& Book,
                  std::vector<TBookProblem>& Problems, bool& Exact) {
    // Set first so that a missing book that is allowed counts as undamaged. Book is then left as
    // the caller passed it, which is empty in this tool.
    Exact = true;
    if (!FileExists(Path)) {
        if (MayBeMissing) return true;
        std::cerr << "zivor-book: cannot open the book " << Path << "\n";
        return false;
    }
    auto Data = ReadBinaryFile(Path, MaxToolFileBytes);
    if (!Data) {
        std::cerr << "zivor-book: cannot read the book " << Path << "\n";
        return false;
    }
    // A damaged file still returns true, with what could be read in Book and the reasons in
    // Problems. The caller has to decide by Exact: EditCommand refuses to go on, ListCommand
    // prints the records and then returns status 2.
    Exact = ReadBookExact(*Data, Book, Problems);
    return true;
}

// Writes the book through a temporary file, creating the folder when needed.
bool WriteToolBook(const std::string& Path, const TOpenning_Book& Book) {
    std::error_code Ignored;
    std::filesystem::path Parent = std::filesystem::path(Path).parent_path();
    // A failure here needs no message of its own: if the folder is still missing, writing the
    // temporary file fails and is reported. A bare file name has an empty parent, and nothing has
    // to be created.
    if (!Parent.empty()) std::filesystem::create_directories(Parent, Ignored);
    // The temporary file lies beside the book because rename cannot move a file to another file
    // system. Until the rename the old book is untouched, so a failed write does not destroy it.
    std::string Temporary = Path + ".tmp";
    if (!WriteWholeFile(Temporary, EncodeBook(Book))) {
        std::cerr << "zivor-book: cannot write " << Temporary << "\n";
        return false;
    }
    if (std::rename(Temporary.c_str(), Path.c_str()) != 0) {
        // The old book is still in place after a failed rename; only the temporary copy is cleared
        // away.
        std::remove(Temporary.c_str());
        std::cerr << "zivor-book: cannot replace " << Path << "\n";
        return false;
    }
    return true;
}

// add and remove: edits the book that holds the position.
int EditCommand(const TOptions& Options, bool Adding) {
    TBookPosition Position;
    std::string Error = ReadPositionOptions(Options, Position, Adding);
    if (!Error.empty()) return UsageError(Error);
    // The count is needed before any file is opened, since its parity decides which of the two
    // books the position belongs in.
    int32_t Stones = static_cast<int32_t>(Position.ToMove.size() + Position.Other.size());
    std::string Path = TargetFile(Options, Stones, Error);
    if (!Error.empty()) return UsageError(Error);

    TOpenning_Book Book;
    std::vector<TBookProblem> Problems;
    bool Exact = true;
    // Only add may start from a missing book, which it then creates; for remove a missing file is
    // an error.
    if (!ReadToolBook(Path, Adding, Book, Problems, Exact)) return ExitUsage;
    // The whole file is rewritten from Book, so saving after an incomplete read would lose
    // whatever could not be read.
    if (!Exact) {
        PrintProblems(Problems, std::cerr);
        std::cerr << "zivor-book: " << Path
                  << " is damaged; it is left as it is (see zivor-book check)\n";
        return ExitUsage;
    }
    // From here two forms of the position exist: Entry is the normalised record that is compared
    // and stored, Position keeps the user's board coordinates for the messages.
    std::unique_ptr<TOpenning> Entry = MakeBookEntry(Position);
    if (Adding) {
        // This and the next two remarks do not stop the command; the entry is stored all the same.
        // They go to stderr, so stdout carries only the result line.
        if (Stones > 25)
            std::cerr << "zivor-book: note: the engine consults its book only while at most 25 "
                         "stones are on the board\n";
        if (!AwayFromEdges(Position))
            std::cerr << "zivor-book: note: stones lie within 5 squares of an edge; some mirror "
                         "or rotated images of the position may not find this entry\n";
        // The search must come before PutBookEntry, which takes Entry over by move. A result of 0
        // means that no other orientation was found, anything else is the number of the symmetry.
        if (int T = FindOtherOrientation(Book, *Entry))
            std::cerr << "zivor-book: note: the book already holds this position in another "
                         "orientation (symmetry "
                      << T << "); both entries will match\n";
        std::string Text = DescribeBoardPosition(Position);
        // False means that a record with this position and reply was there and has got the new
        // counters, so repeating an add does not store it twice.
        bool Added = PutBookEntry(Book, std::move(Entry));
        if (!WriteToolBook(Path, Book)) return ExitUsage;
        std::cout << (Added ? "added to " : "updated in ") << Path << ": " << Text << "\n";
        return ExitOk;
    }
    // The last argument says whether the reply must match too. Without --reply every record of the
    // position goes, whatever its reply.
    int32_t Removed = RemoveBookEntries(Book, *Entry, Options.Values.count("reply") > 0);
    // Returning before the write leaves the file untouched when nothing matched.
    if (Removed == 0) {
        std::cout << "nothing to remove in " << Path << "\n";
        return ExitFound;
    }
    if (!WriteToolBook(Path, Book)) return ExitUsage;
    std::cout << "removed " << Removed << " record" << (Removed == 1 ? "" : "s") << " from " << Path
              << "\n";
    return ExitOk;
}

// list: prints every record of a book.
int ListCommand(const TOptions& Options) {
    if (Options.Files.size() != 1) return UsageError("list takes one book file");
    const std::string& Path = Options.Files[0];
    TOpenning_Book Book;
    std::vector<TBookProblem> Problems;
    bool Exact = true;
    if (!ReadToolBook(Path, false, Book, Problems, Exact)) return ExitUsage;
    // Problems go to stderr, apart from the records on stdout, so a damaged book can still be
    // listed into a pipe or a file.
    PrintProblems(Problems, std::cerr);
    std::cout << Path << ": " << Book.Count() << " record" << (Book.Count() == 1 ? "" : "s")
              << "\n";
    for (int32_t I = 0; I < Book.Count(); ++I)
        std::cout << "#" << I << " " << DescribeBookEntry(*Book.Entry(I)) << "\n";
    // The status is chosen only after printing, so the readable records of a damaged file appear
    // before the failure is reported.
    return Exact ? ExitOk : ExitUsage;
}

// check: reports what keeps the engine from using the records of a book.
int CheckCommand(const TOptions& Options) {
    if (Options.Files.size() != 1) return UsageError("check takes one book file");
    const std::string& Path = Options.Files[0];
    TOpenning_Book Book;
    std::vector<TBookProblem> Problems;
    bool Exact = true;
    if (!ReadToolBook(Path, false, Book, Problems, Exact)) return ExitUsage;
    int Digit = BookFileDigit(Path);
    // The list handed over may already hold the problems found while reading, so the output and
    // the counts below cover the file and its records together.
    CheckBookEntries(Book, Digit, Problems);
    PrintProblems(Problems, std::cout);
    int Errors = 0, Warnings = 0;
    // The conditional yields the variable itself, not a copy, so the increment reaches whichever
    // of the two counters was chosen.
    for (const TBookProblem& P : Problems) ++(P.Error ? Errors : Warnings);
    std::cout << Path << ": " << Book.Count() << " record" << (Book.Count() == 1 ? "" : "s") << ", "
              << Errors << " error" << (Errors == 1 ? "" : "s") << ", " << Warnings << " warning"
              << (Warnings == 1 ? "" : "s");
    if (Digit == 0) std::cout << " (the name does not end in .ob1 or .ob2; parity not checked)";
    std::cout << "\n";
    // Warnings alone leave the status at 0, so a script sees a failure only when there are errors.
    return Errors > 0 ? ExitFound : ExitOk;
}

// path: the book file the engine reads for a stone count.
int PathCommand(const TOptions& Options) {
    std::string Error;
    std::optional<std::string> Base = BaseNameOption(Options, Error);
    if (!Error.empty()) return UsageError(Error);
    auto Stones = Options.Values.find("stones");
    long long N = 0;
    // The tests run from left to right, so the iterator is followed only after it is known to be
    // valid. The upper limit of 400 is the number of squares on a 20 × 20 board.
    if (!Base || Stones == Options.Values.end() || !ParseNumber(Stones->second, 0, 400, N))
        return UsageError("path takes --engine PROGRAM or --base NAME, and --stones N (0..400)");
    std::cout << BookFileName(*Base, static_cast<int32_t>(N)) << "\n";
    return ExitOk;
}

// Splits the arguments into the command, options with their values and plain arguments.
bool ParseArguments(int Argc, char** Argv, TOptions& Options, std::string& Error) {
    // --help and --version are missing here because main answers them before the arguments are
    // parsed.
    static const char* const Known[] = {"book",    "base",  "engine", "board", "x",     "o",
                                        "to-move", "reply", "plus",   "minus", "stones"};
    for (int I = 1; I < Argc; ++I) {
        std::string Arg = Argv[I];
        // Only two leading dashes make an option; an argument with a single dash counts as a plain
        // one.
        if (Arg.rfind("--", 0) == 0) {
            std::string Name = Arg.substr(2), Value;
            size_t Equals = Name.find('=');
            bool Inline = Equals != std::string::npos;
            // The split is at the first '=', so a value may contain more of them: "--base=a=b"
            // gives the name "base" and the value "a=b".
            if (Inline) {
                Value = Name.substr(Equals + 1);
                Name = Name.substr(0, Equals);
            }
            bool IsKnown = false;
            // Abbreviations are not accepted: the name must equal a known one in full. It is
            // tested before a value is fetched, so a misspelt option does not swallow the argument
            // after it.
            for (const char* K : Known) IsKnown = IsKnown || Name == K;
            if (!IsKnown) {
                Error = "unknown option --" + Name;
                return false;
            }
            if (!Inline) {
                if (I + 1 >= Argc) {
                    Error = "--" + Name + " needs a value";
                    return false;
                }
                // The next argument is taken whatever it looks like, even with leading dashes, and
                // the loop then skips it.
                Value = Argv[++I];
            }
            // A repeated option is refused rather than replaced, so an edit cannot quietly run
            // with a different reply or book than one of those given.
            if (Options.Values.count(Name)) {
                Error = "--" + Name + " is given twice";
                return false;
            }
            Options.Values[Name] = Value;
        } else if (Options.Command.empty()) {
            Options.Command = Arg;
        } else {
            Options.Files.push_back(Arg);
        }
    }
    return true;
}

} // namespace

int main(int Argc, char** Argv) {
    if (AnswerVersion(Argc, Argv, "zivor-book")) return ExitOk;
    // All arguments are looked through before any is parsed, so help is shown even when the rest
    // of the line would be a usage error.
    for (int I = 1; I < Argc; ++I) {
        std::string Arg = Argv[I];
        if (Arg == "--help" || Arg == "-h" || Arg == "help") {
            std::cout << HelpText;
            return ExitOk;
        }
    }
    TOptions Options;
    std::string Error;
    if (!ParseArguments(Argc, Argv, Options, Error)) return UsageError(Error);
    if (Options.Command.empty()) return UsageError("no command given");
    bool Edits = Options.Command == "add" || Options.Command == "remove";
    // Both edits take the book and the position from options, so a plain argument after the
    // command is a mistake, for instance a book path without --book. It is refused before any file
    // is read.
    if (Edits && !Options.Files.empty())
        return UsageError("unexpected argument " + Options.Files[0]);
    if (Options.Command == "add") return EditCommand(Options, true);
    if (Options.Command == "remove") return EditCommand(Options, false);
    if (Options.Command == "list") return ListCommand(Options);
    if (Options.Command == "check") return CheckCommand(Options);
    if (Options.Command == "path") return PathCommand(Options);
    return UsageError("unknown command " + Options.Command);
}
