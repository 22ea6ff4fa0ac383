#pragma once
// The board's web page, built into the program from webboard/page at build time.

#include <cstddef>

namespace zivor::webboard {

// One file of the page: the path it is served under, its content type and its bytes.
struct TPageFile {
    const char* Path;
    const char* ContentType;
    const unsigned char* Bytes;
    size_t Size;
};

// Every file of the page, "/" (the HTML) first.
extern const TPageFile PageFiles[];
extern const size_t PageFileCount;

} // namespace zivor::webboard
