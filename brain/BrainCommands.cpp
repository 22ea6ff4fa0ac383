/*
 * Turns the bytes a manager sends into lines, and each line into a TCommand. TLineSplitter is the
 * one part that carries state from call to call. ParseCommand takes a line outside a block and
 * ParseBoardLine a line inside one; the caller must know which applies. Both match a lower-cased
 * word or numbers, and lean on WithNumbers and Bare to check the arguments. Bad input comes back
 * as a command of kind Malformed whose Text is the reason, which the session prints after "ERROR".
 */
#include "brain/BrainCommands.h"

#include <cctype>

namespace zivor {

namespace {

bool IsBlank(char C) {
    return C == ' ' || C == '\t';
}

// Text without the blanks at both ends.
std::string_view Trim(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
    return Text;
}

std::string Lower(std::string_view Text) {
    std::string Out(Text);
    // The cast to unsigned char is needed: std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 may be.
    for (char& C : Out) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Out;
}

// Parses exactly Count comma-separated 32-bit integers.
bool ParseNumbers(std::string_view Text, int Count, int32_t* Out) {
    for (int I = 0; I < Count; ++I) {
        // The last field takes all the remaining text, so surplus numbers are refused: with Count
        // 2, "1,2,3" leaves "2,3", and ParseInteger rejects its comma.
        size_t Comma = I + 1 < Count ? Text.find(',') : std::string_view::npos;
        if (I + 1 < Count && Comma == std::string_view::npos) return false;
        int64_t Value = 0;
        if (!ParseInteger(Text.substr(0, Comma), Value) || Value < INT32_MIN || Value > INT32_MAX)
            return false;
        // Earlier entries are already written when a later field fails, so Out is meaningful only
        // after true.
        Out[I] = static_cast<int32_t>(Value);
        if (Comma != std::string_view::npos) Text.remove_prefix(Comma + 1);
    }
    return true;
}

TCommand Malformed(std::string Reason) {
    TCommand Command;
    Command.Kind = TCommandKind::Malformed;
    Command.Text = std::move(Reason);
    return Command;
}

// A command with Count numbers as its arguments, or a malformed one naming Form.
TCommand WithNumbers(TCommandKind Kind, std::string_view Args, int Count, const char* Form) {
    // Room for three numbers, so Count must not exceed 3. Entries beyond Count stay 0: START 15
    // gives A = 15, B = 0, C = 0.
    int32_t Numbers[3] = {};
    if (!ParseNumbers(Args, Count, Numbers)) return Malformed(std::string("expected ") + Form);
    TCommand Command;
    Command.Kind = Kind;
    Command.A = Numbers[0];
    Command.B = Numbers[1];
    Command.C = Numbers[2];
    return Command;
}

// A command that takes no arguments.
TCommand Bare(TCommandKind Kind, std::string_view Args, const std::string& Word) {
    if (!Args.empty()) return Malformed("unexpected text after " + Word);
    TCommand Command;
    Command.Kind = Kind;
    return Command;
}

} // namespace

bool ParseInteger(std::string_view Text, int64_t& Value) {
    Text = Trim(Text);
    bool Negative = false;
    if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) {
        Negative = Text.front() == '-';
        Text.remove_prefix(1);
    }
    // A lone sign ends up empty here and is refused. Eighteen digits always fit in int64_t, so the
    // loop needs no overflow check; leading zeros count towards the 18.
    if (Text.empty() || Text.size() > 18) return false;
    int64_t V = 0;
    for (char C : Text) {
        if (C < '0' || C > '9') return false;
        V = V * 10 + (C - '0');
    }
    // Value is written only on success; after false the caller's variable is unchanged.
    Value = Negative ? -V : V;
    return true;
}

TCommand ParseCommand(std::string_view Line) {
    Line = Trim(Line);
    if (Line.empty()) return TCommand{};
    size_t WordEnd = 0;
    while (WordEnd < Line.size() && !IsBlank(Line[WordEnd])) ++WordEnd;
    const std::string Word = Lower(Line.substr(0, WordEnd));
    const std::string_view Args = Trim(Line.substr(WordEnd));

    if (Word == "start") return WithNumbers(TCommandKind::Start, Args, 1, "START size");
    if (Word == "rectstart")
        return WithNumbers(TCommandKind::RectStart, Args, 2, "RECTSTART width,height");
    if (Word == "turn") return WithNumbers(TCommandKind::Turn, Args, 2, "TURN X,Y");
    if (Word == "takeback") return WithNumbers(TCommandKind::Takeback, Args, 2, "TAKEBACK X,Y");
    if (Word == "restart") return Bare(TCommandKind::Restart, Args, "RESTART");
    if (Word == "begin") return Bare(TCommandKind::Begin, Args, "BEGIN");
    if (Word == "board") return Bare(TCommandKind::Board, Args, "BOARD");
    if (Word == "swap2board") return Bare(TCommandKind::Swap2Board, Args, "SWAP2BOARD");
    if (Word == "about") return Bare(TCommandKind::About, Args, "ABOUT");
    if (Word == "done") return Malformed("DONE without BOARD or SWAP2BOARD");
    if (Word == "yxboard") return Bare(TCommandKind::YxBoard, Args, "YXBOARD");
    if (Word == "yxshowinfo") return Bare(TCommandKind::YxShowInfo, Args, "YXSHOWINFO");
    if (Word == "yxhashclear") return Bare(TCommandKind::YxHashClear, Args, "YXHASHCLEAR");
    if (Word == "yxnbest") return WithNumbers(TCommandKind::YxNBest, Args, 1, "YXNBEST N");
    // Whatever follows, the manager wants the engine gone, or its answer now.
    if (Word == "end" || Word == "stop" || Word == "yxstop") {
        TCommand Command;
        Command.Kind = Word == "end" ? TCommandKind::End : TCommandKind::Stop;
        return Command;
    }
    if (Word == "info") {
        size_t KeyEnd = 0;
        while (KeyEnd < Args.size() && !IsBlank(Args[KeyEnd])) ++KeyEnd;
        if (KeyEnd == 0) return Malformed("expected INFO key value");
        TCommand Command;
        Command.Kind = TCommandKind::Info;
        Command.Key = Lower(Args.substr(0, KeyEnd));
        // Unlike the key, the value keeps its case and inner blanks, as a folder path needs. It
        // may be empty: only a missing key is malformed.
        Command.Text = std::string(Trim(Args.substr(KeyEnd)));
        return Command;
    }
    TCommand Command;
    Command.Kind = TCommandKind::Unknown;
    // Taken from Line, not from the lower-cased Word, so the answer can repeat the command as it
    // was typed.
    Command.Text = std::string(Line.substr(0, WordEnd));
    return Command;
}

TCommand ParseBoardLine(std::string_view Line, bool Uncoded) {
    // The whole line is compared, so "DONE 1" does not close the block but falls through to the
    // number forms and comes back malformed.
    const std::string Word = Lower(Trim(Line));
    if (Word == "done") return Bare(TCommandKind::Done, "", "DONE");
    if (Word == "end") return Bare(TCommandKind::End, "", "END");
    if (Word.empty()) return TCommand{};
    TCommand Coded = WithNumbers(TCommandKind::Stone, Line, 3, "X,Y,C or DONE");
    // The three-number form is tried first. With Uncoded, "7,7,1" is a Stone, while "7,7" lacks a
    // second comma, fails there and becomes an OrderedStone below.
    if (!Uncoded || Coded.Kind == TCommandKind::Stone) return Coded;
    TCommand Pair = WithNumbers(TCommandKind::OrderedStone, Line, 2, "X,Y, X,Y,C or DONE");
    return Pair.Kind == TCommandKind::OrderedStone ? Pair
                                                   : Malformed("expected X,Y, X,Y,C or DONE");
}

void TLineSplitter::Feed(std::string_view Bytes, std::vector<std::string>& Lines) {
    for (char C : Bytes) {
        if (SkipLf) {
            // Cleared before the test, so only the byte straight after a CR can be swallowed:
            // "a\r\n\n" gives "a" and one empty line. The flag outlives the call, so a CR LF pair
            // split over two reads still ends one line.
            SkipLf = false;
            if (C == '\n') continue;
        }
        if (C == '\r' || C == '\n') {
            Lines.push_back(std::move(Current));
            Current.clear();
            SkipLf = C == '\r';
            continue;
        }
        // Bytes past the limit are dropped, but the line end is still recognised above, so the
        // next line starts clean.
        if (Current.size() < MaxLineBytes) Current.push_back(C);
    }
}

} // namespace zivor
