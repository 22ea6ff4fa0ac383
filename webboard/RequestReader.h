#pragma once
// The framing of one HTTP/1.1 request as the board's connections receive it: the head, then
// the body by its length or in chunks, every part counted against its limit before it is
// kept, so no client can make the server hold more than the limits.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zivor::webboard {

// The most a request may bring. A line of the head, with its line end, may be no longer than
// the HTTP library that routes the request reads.
struct TRequestLimits {
    size_t MaxHeadBytes = 16 * 1024;
    size_t MaxBodyBytes = 64 * 1024;
    size_t MaxLineBytes = 8 * 1024;
};

// Why a request was refused before it reached the router: the HTTP status and the API's
// error code and sentence.
struct TRequestError {
    int Status = 400;
    std::string Code;
    std::string Message;
};

// Reads one request from the bytes of a connection, then the next one on Next. A complete
// request comes out in one plain form: the request line and headers as sent, without
// Transfer-Encoding, Content-Length, Expect, Content-Encoding, Range and If-Range, then
// "Content-Length: N" and the body of N bytes (N = 0 for a request that sent none). So the
// router never decodes a body past its limit, nor builds an answer of many ranges.
class TRequestReader {
public:
    enum class TState { NeedMore, Complete, Failed };

    explicit TRequestReader(const TRequestLimits& Limits) : Limits(Limits) {}

    // Takes bytes received. Bytes past a complete request are kept for the next one.
    TState Add(const char* Data, size_t Size);
    TState State() const { return Current; }
    // True once some byte of the current request has arrived (blank lines before it aside).
    bool Started() const { return Begun; }
    // True once the head has been read and the body is being read.
    bool InBody() const { return Current == TState::NeedMore && Part != TPart::Head; }
    // True, once, when the head asked for "100 Continue" and its body is still to come.
    bool TakeContinue();
    // True when the complete request asks that the connection close after its answer.
    bool WantsClose() const { return Closing; }
    // The complete request in the plain form.
    const std::string& Request() const { return Out; }
    const TRequestError& Error() const { return Failure; }
    // Starts on the next request of the connection.
    void Next();

private:
    enum class TPart { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer };

    // Steps through the bytes held while they complete a part.
    void Parse();
    // Reads the head that ends at End in Held: the request line, the headers, how the body
    // comes.
    void ParseHead(size_t End);
    // The next line in Held from Pos, without its CR LF or LF; false while it has not ended.
    bool TakeLine(std::string& Line, size_t MaxLength);
    // Refuses the request; the reader takes nothing more.
    void Fail(int Status, const std::string& Code, const std::string& Message);
    // The body is all there: the request is complete.
    void Finish();

    TRequestLimits Limits;
    TState Current = TState::NeedMore;
    TPart Part = TPart::Head;
    bool Begun = false;
    bool Continue = false;
    bool Closing = false;
    // Bytes received and not yet used; Pos is where the current part starts in it.
    std::string Held;
    size_t Pos = 0;
    // How far the search for the head's end has looked.
    size_t Scanned = 0;
    uint64_t BodyLeft = 0;
    size_t TrailerBytes = 0;
    std::string Head;
    std::string Body;
    std::string Out;
    TRequestError Failure;
};

} // namespace zivor::webboard
