// Fuzz target: the web board's framing of HTTP requests on the bytes of a connection (the
// input after its first byte), received in pieces whose sizes the first byte chooses.
//
// Checks: the requests read, the error and the state at the end are the same whether the bytes
// come in one piece or in many; no request's body is over the limit, nor its head; a refusal
// has a status and a code the API knows.

#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "webboard/RequestReader.h"

using namespace zivor::webboard;

namespace {

// Small limits, so inputs reach them.
constexpr TRequestLimits Limits{256, 512};

// What the reader made of the bytes: every complete request, then the state at the end and
// the error when it failed.
struct TOutcome {
    std::vector<std::string> Requests;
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
            Outcome.Requests.push_back(Reader.Request());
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const std::string Bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    std::vector<size_t> Steps = {1u + Data[0] % 7u, 1u + Data[0] / 7u % 97u, 1};
    TOutcome Whole = Read(Bytes, {Bytes.size() + 1});
    TOutcome Pieces = Read(Bytes, Steps);
    zivor::fuzz::Require(Whole == Pieces, "the pieces a connection receives change the requests");
    for (const std::string& Request : Whole.Requests) {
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
    }
    static const std::set<std::pair<int, std::string>> Known = {{400, "bad_request"},
                                                                {413, "body_too_large"},
                                                                {431, "headers_too_large"},
                                                                {501, "not_implemented"}};
    if (Whole.State == TRequestReader::TState::Failed)
        zivor::fuzz::Require(Known.count({Whole.Status, Whole.Code}) > 0, "an unknown refusal");
    return 0;
}
