#include "webboard/RequestReader.h"

#include <algorithm>
#include <vector>

namespace zivor::webboard {

namespace {

// Longest line of a chunk's size with its extensions.
constexpr size_t MaxChunkLine = 1024;

// The text without blanks at either end.
std::string Trimmed(const std::string& Text) {
    size_t From = Text.find_first_not_of(" \t");
    // Text of blanks alone must leave here, as From would be npos in the sum below.
    if (From == std::string::npos) return "";
    return Text.substr(From, Text.find_last_not_of(" \t") - From + 1);
}

// The text in lower case (ASCII), for header names and tokens.
std::string Lower(std::string Text) {
    for (char& C : Text)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return Text;
}

// The comma-separated items of a header value, trimmed.
std::vector<std::string> Items(const std::string& Value) {
    std::vector<std::string> List;
    size_t From = 0;
    for (;;) {
        size_t Comma = Value.find(',', From);
        // At the last item Comma is npos, and substr cuts the huge count at the end of the text.
        // Empty items are kept: "5," gives "5" and "", and an empty value gives one empty item.
        List.push_back(Trimmed(Value.substr(From, Comma - From)));
        if (Comma == std::string::npos) return List;
        From = Comma + 1;
    }
}

// Reads a number of Base 10 or 16 that spans Text; nothing when Text is empty, holds another
// character, or the number does not fit in 64 bits (Overflow then set).
bool ReadWhole(const std::string& Text, int Base, uint64_t& Value, bool& Overflow) {
    Value = 0;
    Overflow = false;
    if (Text.empty()) return false;
    for (char C : Text) {
        int Digit = C >= '0' && C <= '9'                 ? C - '0'
                    : Base == 16 && C >= 'a' && C <= 'f' ? C - 'a' + 10
                    : Base == 16 && C >= 'A' && C <= 'F' ? C - 'A' + 10
                                                         : -1;
        if (Digit < 0) return false;
        // Tests before multiplying whether Value * Base + Digit would pass the maximum,
        // 18446744073709551615. In base 10, with Value at 1844674407370955161, a digit 5 still
        // fits and a 6 does not. After an overflow Value has wrapped and must not be used.
        if (Value > (UINT64_MAX - static_cast<uint64_t>(Digit)) / static_cast<uint64_t>(Base))
            Overflow = true;
        Value = Value * static_cast<uint64_t>(Base) + static_cast<uint64_t>(Digit);
    }
    return !Overflow;
}

// True when the text holds a control character other than a tab: a NUL or a lone CR in a
// head could be read differently by whoever reads the request next.
bool HasControl(const std::string& Text) {
    for (unsigned char C : Text)
        if ((C < ' ' && C != '\t') || C == 127) return true;
    return false;
}

// True when the header name is a token: no blank, no control character, no separator.
bool IsToken(const std::string& Name) {
    // Because a blank is refused, so are "Host : x", with a blank before the colon, and a
    // continuation line that starts with one.
    if (Name.empty()) return false;
    for (unsigned char C : Name)
        if (C <= ' ' || C >= 127 ||
            std::string("()<>@,;:\\\"/[]?={}").find(static_cast<char>(C)) != std::string::npos)
            return false;
    return true;
}

} // namespace

TRequestReader::TState TRequestReader::Add(const char* Data, size_t Size) {
    if (Current == TState::Failed) return Current;
    Held.append(Data, Size);
    // While a request is complete, new bytes only queue in Held, so Out stays as the caller reads
    // it.
    if (Current == TState::NeedMore) Parse();
    return Current;
}

bool TRequestReader::TakeContinue() {
    // A request whose body came along with its head is already complete and needs no go-ahead. The
    // wish is cleared either way, so it is reported at most once.
    bool Wanted = Continue && Current == TState::NeedMore;
    Continue = false;
    return Wanted;
}

void TRequestReader::Next() {
    if (Current == TState::Failed) return;
    Current = TState::NeedMore;
    Part = TPart::Head;
    Begun = Continue = Closing = false;
    Scanned = 0;
    BodyLeft = 0;
    TrailerBytes = 0;
    Head.clear();
    Body.clear();
    Out.clear();
    Parse();
}

void TRequestReader::Fail(int Status, const std::string& Code, const std::string& Message) {
    // Leaving NeedMore is what ends Parse's loop, and it makes Add and Next do nothing from now
    // on.
    Current = TState::Failed;
    Failure = {Status, Code, Message};
    Held.clear();
    Pos = 0;
}

bool TRequestReader::TakeLine(std::string& Line, size_t MaxLength) {
    size_t End = Held.find('\n', Pos);
    // False means either that the line has not ended or that it is too long; callers tell the two
    // apart by the number of bytes available. The length counts a CR but not the LF, and Pos stays
    // put on false.
    if (End == std::string::npos || End - Pos > MaxLength) return false;
    Line.assign(Held, Pos, End - Pos);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Pos = End + 1;
    return true;
}

void TRequestReader::Finish() {
    // Head already ends each line with CR LF. The length is that of the decoded body, so chunks of
    // 4 and 3 bytes come out as "Content-Length: 7".
    Out = Head + "Content-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
    Body.clear();
    Current = TState::Complete;
}

void TRequestReader::Parse() {
    while (Current == TState::NeedMore) {
        size_t Available = Held.size() - Pos;
        if (Part == TPart::Head) {
            // Blank lines before a request line are skipped, as the protocol allows.
            while (Pos < Held.size() && (Held[Pos] == '\r' || Held[Pos] == '\n')) ++Pos;
            // Skipping blank lines can move Pos past the place where the search had stopped.
            Scanned = std::max(Scanned, Pos);
            if (Pos < Held.size()) Begun = true;
            // The head ends at an empty line, after LF or CR LF.
            size_t End = std::string::npos;
            // End becomes the index just past the empty line. In "GET / HTTP/1.1" followed by CR
            // LF CR LF, the first LF is at 15 and End is 18.
            for (size_t I = Held.find('\n', Scanned); I != std::string::npos;
                 I = Held.find('\n', I + 1)) {
                if (I + 1 < Held.size() && Held[I + 1] == '\n') End = I + 2;
                if (I + 2 < Held.size() && Held[I + 1] == '\r' && Held[I + 2] == '\n') End = I + 3;
                if (End != std::string::npos) break;
            }
            // A head over the limit is refused whether or not its end has arrived. Otherwise the
            // next search starts two bytes before the end of Held, because a final LF, or LF CR,
            // may prove to be the start of the empty line.
            if (End == std::string::npos || End - Pos > Limits.MaxHeadBytes) {
                if (Held.size() - Pos > Limits.MaxHeadBytes)
                    Fail(431, "headers_too_large", "the request's headers are too large");
                else
                    Scanned = Held.size() < 2 ? Pos : std::max(Pos, Held.size() - 2);
                break;
            }
            ParseHead(End);
        } else if (Part == TPart::Body || Part == TPart::ChunkData) {
            // Takes what is there but never past the body's end: with 10 bytes left and 4
            // available it takes 4 and waits for 6, and any surplus stays in Held for the next
            // part.
            size_t Taken = static_cast<size_t>(std::min<uint64_t>(BodyLeft, Available));
            if (Taken == 0 && BodyLeft > 0) break;
            Body.append(Held, Pos, Taken);
            Pos += Taken;
            BodyLeft -= Taken;
            if (BodyLeft > 0) break;
            if (Part == TPart::Body)
                Finish();
            else
                Part = TPart::ChunkEnd;
        } else if (Part == TPart::ChunkEnd) {
            if (Available >= 1 && Held[Pos] == '\n') {
                Pos += 1;
            } else if (Available >= 2 && Held.compare(Pos, 2, "\r\n") == 0) {
                // A CR alone decides nothing yet, so the next branch waits for the byte after it.
                Pos += 2;
            } else if (Available == 0 || (Available == 1 && Held[Pos] == '\r')) {
                break;
            } else {
                Fail(400, "bad_request", "a chunk of the body does not end where its size says");
                break;
            }
            Part = TPart::ChunkSize;
        } else if (Part == TPart::ChunkSize) {
            std::string Line;
            if (!TakeLine(Line, MaxChunkLine)) {
                // With this many bytes at hand the line is too long, ended or not; with fewer, its
                // end may still come.
                if (Available > MaxChunkLine)
                    Fail(400, "bad_request", "a chunk size line of the body is too long");
                break;
            }
            // The size stops at a blank or semicolon: "1a;name=v" gives 26 and drops the
            // extension, while "4 z" is refused because the rest does not start with a semicolon.
            std::string Digits = Line.substr(0, Line.find_first_of("; \t"));
            std::string Rest = Trimmed(Line.substr(Digits.size()));
            uint64_t Size = 0;
            bool Overflow = false;
            if (!ReadWhole(Digits, 16, Size, Overflow) || (!Rest.empty() && Rest[0] != ';')) {
                Fail(400, "bad_request",
                     Overflow ? "a chunk size of the body is out of range"
                              : "a chunk size of the body is no hexadecimal number");
                break;
            }
            if (Size == 0) {
                Part = TPart::Trailer;
            } else if (Size > Limits.MaxBodyBytes - Body.size()) {
                // The chunk is refused on its announced size, before its data is kept. Body never
                // exceeds the limit, so the subtraction cannot wrap, whereas adding a huge Size
                // could: with a limit of 65536 and 60000 bytes held, a chunk of 6000 is over the
                // 5536 left.
                Fail(413, "body_too_large", "the request body is too large");
            } else {
                BodyLeft = Size;
                Part = TPart::ChunkData;
            }
        } else { // Trailer fields are read and dropped.
            std::string Line;
            // The trailer has a budget of its own, as large as the head's. The two bytes counted
            // per line end can carry TrailerBytes past it, so std::min keeps the difference from
            // wrapping.
            size_t Room = Limits.MaxHeadBytes - std::min(TrailerBytes, Limits.MaxHeadBytes);
            if (!TakeLine(Line, Room)) {
                if (Available > Room)
                    Fail(431, "headers_too_large", "the request's trailer fields are too large");
                break;
            }
            TrailerBytes += Line.size() + 2;
            if (Line.empty()) Finish();
        }
    }
    // Bytes used are dropped, so the reader holds at most a head or one read's worth.
    if (Current != TState::Failed && Pos > 0) {
        Held.erase(0, Pos);
        // Scanned is an index into Held and has to move with the erased bytes; it may lie before
        // Pos, hence the std::min.
        Scanned -= std::min(Scanned, Pos);
        Pos = 0;
    }
}

void TRequestReader::ParseHead(size_t End) {
    std::vector<std::string> Lines;
    while (Pos < End) {
        std::string Line;
        TakeLine(Line, End);
        Lines.push_back(Line);
    }
    while (!Lines.empty() && Lines.back().empty()) Lines.pop_back();
    for (size_t I = 0; I < Lines.size(); ++I) {
        // Each line goes on with CR LF; the router cannot read a longer one.
        if (Lines[I].size() + 2 > Limits.MaxLineBytes)
            return I == 0 ? Fail(414, "uri_too_long", "the request line is too long")
                          : Fail(431, "headers_too_large", "a header line is too long");
        if (HasControl(Lines[I]))
            return Fail(400, "bad_request", "the request's head holds a control character");
    }
    // The request line: METHOD TARGET HTTP/1.x.
    const std::string& First = Lines.empty() ? std::string() : Lines[0];
    size_t Space1 = First.find(' ');
    size_t Space2 = Space1 == std::string::npos ? Space1 : First.find(' ', Space1 + 1);
    if (Space2 == std::string::npos || Space1 == 0 || Space2 == Space1 + 1 ||
        First.find(' ', Space2 + 1) != std::string::npos ||
        (First.compare(Space2 + 1, std::string::npos, "HTTP/1.1") != 0 &&
         First.compare(Space2 + 1, std::string::npos, "HTTP/1.0") != 0)) {
        return Fail(400, "bad_request", "the request line is not METHOD PATH HTTP/1.1");
    }
    Head = First + "\r\n";
    bool HasLength = false, Chunked = false, HasHost = false;
    bool KeepAlive = false;
    uint64_t Length = 0;
    std::vector<std::string> Codings;
    for (size_t I = 1; I < Lines.size(); ++I) {
        const std::string& Line = Lines[I];
        size_t Colon = Line.find(':');
        if (Colon == std::string::npos || !IsToken(Line.substr(0, Colon)))
            return Fail(400, "bad_request", "a header line is not NAME: VALUE");
        std::string Name = Lower(Line.substr(0, Colon));
        std::string Value = Trimmed(Line.substr(Colon + 1));
        if (Name == "content-length") {
            for (const std::string& Item : Items(Value)) {
                uint64_t Number = 0;
                bool Overflow = false;
                if (!ReadWhole(Item, 10, Number, Overflow))
                    return Fail(400, "bad_request",
                                Overflow ? "the Content-Length is out of range"
                                         : "the Content-Length is no number of bytes");
                if (HasLength && Number != Length)
                    return Fail(400, "bad_request", "the request gives two Content-Lengths");
                HasLength = true;
                Length = Number;
            }
        } else if (Name == "transfer-encoding") {
            for (const std::string& Item : Items(Value))
                if (!Item.empty()) Codings.push_back(Lower(Item));
        } else if (Name == "expect") {
            Continue = Lower(Value) == "100-continue";
        } else if (Name == "content-encoding") {
            // The router would decode a compressed body with no bound on what comes out.
            for (const std::string& Item : Items(Value))
                if (!Item.empty() && Lower(Item) != "identity")
                    return Fail(415, "unsupported_encoding",
                                "the board reads no compressed body; send it as it is");
        } else if (Name == "range" || Name == "if-range") {
            // The router would build an answer of every range asked in memory; the files are
            // small, so each is sent whole.
        } else if (Name == "host" && HasHost) {
            // The Host check reads one of them; whoever else reads the request may take the
            // other.
            return Fail(400, "bad_request", "the request gives two Hosts");
        } else {
            if (Name == "connection")
                for (const std::string& Item : Items(Value)) {
                    Closing = Closing || Lower(Item) == "close";
                    KeepAlive = KeepAlive || Lower(Item) == "keep-alive";
                }
            HasHost = HasHost || Name == "host";
            Head += Line + "\r\n";
        }
    }
    // The router may refuse a request before it reads its headers; the connection still
    // closes when the request asked so, as an HTTP/1.0 one does unless it asked to stay.
    Closing =
        Closing || (First.compare(Space2 + 1, std::string::npos, "HTTP/1.0") == 0 && !KeepAlive);
    if (!Codings.empty()) {
        if (Codings != std::vector<std::string>{"chunked"})
            return Fail(501, "not_implemented", "the only transfer coding read is chunked");
        if (HasLength)
            return Fail(400, "bad_request", "the request gives both a length and chunks");
        Chunked = true;
    }
    if (Chunked) {
        Part = TPart::ChunkSize;
    } else if (Length > Limits.MaxBodyBytes) {
        Fail(413, "body_too_large", "the request body is too large");
    } else if (Length > 0) {
        BodyLeft = Length;
        Part = TPart::Body;
    } else {
        Continue = false;
        Finish();
    }
}

} // namespace zivor::webboard
