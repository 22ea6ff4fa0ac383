#pragma once
// The command lines of the brain protocol that managers speak over standard input: splitting
// the input into lines and turning one line into a command. Pure: no engine state is touched.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zivor {

// What a line of the manager asks for.
enum class TCommandKind {
    Empty,        // a blank line: nothing to answer
    Start,        // START size
    RectStart,    // RECTSTART width,height
    Restart,      // RESTART
    Begin,        // BEGIN
    Turn,         // TURN X,Y
    Board,        // BOARD: stone lines follow until DONE
    Swap2Board,   // SWAP2BOARD: stone lines of a swap2 opening follow until DONE
    YxBoard,      // YXBOARD: stone lines of a position to take, without a move, until DONE
    Stone,        // X,Y,C inside a block
    OrderedStone, // X,Y inside SWAP2BOARD: a stone whose colour its place in the order gives
    Done,         // DONE, closing the block
    Takeback,     // TAKEBACK X,Y
    Info,         // INFO key value
    About,        // ABOUT
    End,          // END
    Stop,         // STOP or YXSTOP: answer now with the best move so far
    YxShowInfo,   // YXSHOWINFO: an analysis GUI asks what the engine offers
    YxNBest,      // YXNBEST N: think on the position and report the N best moves
    YxHashClear,  // YXHASHCLEAR: empty the transposition table
    Unknown,      // a command word the engine does not know
    Malformed,    // a known command with arguments that do not parse
};

// One parsed line.
struct TCommand {
    TCommandKind Kind = TCommandKind::Empty;
    int32_t A = 0, B = 0, C = 0; // START, YXNBEST: A; RECTSTART: width, height; X, Y (and C)
    std::string Key;             // INFO: the key in lower case
    std::string Text;            // INFO: the value; UNKNOWN: the command word; else the reason
};

// Parses a line outside BOARD … DONE. Command words may be in any case; blanks may surround
// every number.
TCommand ParseCommand(std::string_view Line);

// Parses a line inside BOARD, YXBOARD or SWAP2BOARD … DONE: a stone line X,Y,C, DONE, or END;
// with Uncoded also an ordered stone line X,Y, as managers send the stones of a swap2 opening.
TCommand ParseBoardLine(std::string_view Line, bool Uncoded = false);

// Parses a decimal integer with an optional sign and blanks around it; false for anything
// else or a value beyond 18 digits.
bool ParseInteger(std::string_view Text, int64_t& Value);

// Splits a byte stream into lines ended by CR LF, LF or CR. A line is handed on as soon as its
// end arrives, so a CR at the end of a read is never held back waiting for an LF.
class TLineSplitter {
public:
    // Longest line kept; the rest of a longer line is dropped.
    static constexpr size_t MaxLineBytes = 4096;

    // Appends every line completed by Bytes to Lines, without its line end.
    void Feed(std::string_view Bytes, std::vector<std::string>& Lines);

private:
    std::string Current;
    bool SkipLf = false; // the last byte was a CR: an LF right after it is part of that end
};

} // namespace zivor
