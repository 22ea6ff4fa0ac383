#pragma once
// Request bodies that are small on the wire and huge once decoded, for the board bench's
// memory attacks: zeros compressed with brotli or gzip. Header-only, so the bench stays one
// source file and a header.

#include <brotli/encode.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zivor::bench {

// Bytes of zeros fed to an encoder in one step.
constexpr size_t BombStepBytes = 1 << 20;

// Brotli of MiB mebibytes of zeros; empty when the encoder fails.
inline std::string BrotliBomb(int MiB) {
    BrotliEncoderState* State = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    if (!State) return {};
    BrotliEncoderSetParameter(State, BROTLI_PARAM_QUALITY, 5);
    BrotliEncoderSetParameter(State, BROTLI_PARAM_LGWIN, 24);
    std::vector<uint8_t> Zeros(BombStepBytes, 0);
    std::string Out;
    bool Ok = true;
    for (int Step = 0; Step <= MiB && Ok; ++Step) {
        bool Last = Step == MiB;
        size_t InLeft = Last ? 0 : Zeros.size();
        const uint8_t* In = Zeros.data();
        do {
            uint8_t Buffer[4096];
            size_t OutLeft = sizeof Buffer;
            uint8_t* Next = Buffer;
            Ok = BrotliEncoderCompressStream(
                State, Last ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS, &InLeft, &In,
                &OutLeft, &Next, nullptr);
            Out.append(reinterpret_cast<char*>(Buffer), sizeof Buffer - OutLeft);
        } while (Ok && (InLeft > 0 || BrotliEncoderHasMoreOutput(State) ||
                        (Last && !BrotliEncoderIsFinished(State))));
    }
    BrotliEncoderDestroyInstance(State);
    return Ok ? Out : std::string();
}

// Gzip of MiB mebibytes of zeros; empty when the encoder fails.
inline std::string GzipBomb(int MiB) {
    z_stream Stream{};
    if (deflateInit2(&Stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::vector<Bytef> Zeros(BombStepBytes, 0);
    std::string Out;
    int Code = Z_OK;
    for (int Step = 0; Step <= MiB && Code != Z_STREAM_ERROR; ++Step) {
        bool Last = Step == MiB;
        Stream.next_in = Zeros.data();
        Stream.avail_in = Last ? 0 : static_cast<uInt>(Zeros.size());
        do {
            Bytef Buffer[4096];
            Stream.next_out = Buffer;
            Stream.avail_out = sizeof Buffer;
            Code = deflate(&Stream, Last ? Z_FINISH : Z_NO_FLUSH);
            Out.append(reinterpret_cast<char*>(Buffer), sizeof Buffer - Stream.avail_out);
        } while (Code != Z_STREAM_ERROR && (Stream.avail_in > 0 || Stream.avail_out == 0));
    }
    deflateEnd(&Stream);
    return Code == Z_STREAM_END ? Out : std::string();
}

} // namespace zivor::bench
