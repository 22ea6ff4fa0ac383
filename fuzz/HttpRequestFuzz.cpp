// Fuzz target: the web board's framing of HTTP requests on the bytes of a connection (the
// input after its first byte), received in pieces whose sizes the first byte chooses.
//
// Checks: the requests read, the error and the state at the end are the same whether the bytes
// come in one piece or in many; no request's body is over the limit, nor its head, nor a line
// of its head; no request passed on names a content coding or a range, or holds a control
// character in its head; a refusal has a status and a code the API knows.

#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "webboard/RequestReader.h"

using namespace zivor::webboard;

namespace {

// Small limits, so inputs reach them.
constexpr TRequestLimits Limits{256, 512, 96};

// What the reader made of the bytes: every complete request with whether it asked to close,
// then the state at the end and the error when it failed.
struct TOutcome {
    std::vector<std::pair<std::string, bool>> Requests;
    TRequestReader::TState State = TRequestReader::TState::NeedMore;
    int Status = 0;
    std::string Code;
    bool operator==(const TOutcome&) const = default;
};

// Feeds Bytes in pieces of the sizes Step gives in turn (cycling), taking every complete
// request as it comes.
TOutcome Read(const std::string& Bytes, const std::vector<size_t>& Steps) {
    TRequestReader Reader(Limits);
    TOutcome Outcome;
    size_t At = 0, Turn = 0;
    while (At < Bytes.size()) {
        size_t Size = std::min(Steps[Turn++ % Steps.size()], Bytes.size() - At);
        Reader.Add(Bytes.data() + At, Size);
        At += Size;
        while (Reader.State() == TRequestReader::TState::Complete) {
            Outcome.Requests.emplace_back(Reader.Request(), Reader.WantsClose());
            Reader.Next();
        }
    }
    Outcome.State = Reader.State();
    if (Outcome.State == TRequestReader::TState::Failed) {
        Outcome.Status = Reader.Error().Status;
        Outcome.Code = Reader.Error().Code;
    }
    return Outcome;
}

// The header lines of a head in the plain form (after the request line), without CR LF.
std::vector<std::string> HeaderLines(const std::string& Head) {
    std::vector<std::string> Lines;
    for (size_t At = Head.find("\r\n") + 2; At < Head.size();) {
        size_t End = Head.find("\r\n", At);
        Lines.push_back(Head.substr(At, End - At));
        At = End + 2;
    }
    return Lines;
}

// Checks what must hold of the head of a request passed on.
void CheckHead(const std::string& Head) {
    for (size_t At = 0; At < Head.size();) {
        size_t End = Head.find("\r\n", At);
        zivor::fuzz::Require(End != std::string::npos, "a head line without CR LF");
        zivor::fuzz::Require(End - At + 2 <= Limits.MaxLineBytes, "a head line over the limit");
        for (size_t I = At; I < End; ++I) {
            unsigned char C = static_cast<unsigned char>(Head[I]);
            zivor::fuzz::Require((C >= ' ' || C == '\t') && C != 127,
                                 "a control character in a head passed on");
        }
        At = End + 2;
    }
    for (std::string Line : HeaderLines(Head)) {
        std::string Name = Line.substr(0, Line.find(':'));
        for (char& C : Name)
            if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
        for (const char* Dropped :
             {"content-encoding", "range", "if-range", "transfer-encoding", "expect"})
            zivor::fuzz::Require(Name != Dropped,
                                 std::string("a request passed on with ") + Dropped);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const std::string Bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    std::vector<size_t> Steps = {1u + Data[0] % 7u, 1u + Data[0] / 7u % 97u, 1};
    TOutcome Whole = Read(Bytes, {Bytes.size() + 1});
    TOutcome Pieces = Read(Bytes, Steps);
    zivor::fuzz::Require(Whole == Pieces, "the pieces a connection receives change the requests");
    for (const auto& [Request, Closing] : Whole.Requests) {
        size_t HeadEnd = Request.find("\r\n\r\n");
        zivor::fuzz::Require(HeadEnd != std::string::npos, "a request without the end of its head");
        size_t Length = Request.size() - HeadEnd - 4;
        zivor::fuzz::Require(Length <= Limits.MaxBodyBytes, "a body over the limit");
        const std::string Stated = "Content-Length: " + std::to_string(Length) + "\r\n\r\n";
        zivor::fuzz::Require(Request.compare(HeadEnd + 4 - Stated.size(), Stated.size(), Stated) ==
                                 0,
                             "a request whose length is not its body's");
        // Line ends become CR LF: the head may grow by a byte a line.
        zivor::fuzz::Require(HeadEnd <= 2 * Limits.MaxHeadBytes + Stated.size(),
                             "a head over the limit");
        CheckHead(Request.substr(0, HeadEnd + 2));
    }
    static const std::set<std::pair<int, std::string>> Known = {
        {400, "bad_request"},          {413, "body_too_large"},    {414, "uri_too_long"},
        {415, "unsupported_encoding"}, {431, "headers_too_large"}, {501, "not_implemented"}};
    if (Whole.State == TRequestReader::TState::Failed)
        zivor::fuzz::Require(Known.count({Whole.Status, Whole.Code}) > 0, "an unknown refusal");
    return 0;
}
