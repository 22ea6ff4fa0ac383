#pragma once
// A check of text that is to be shown to a person, independent of the engine's own code: UTF-8
// of printable characters only. Header-only, for the tests and the fuzz targets alike.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zivor::test {

// Whether Text is UTF-8 of printable characters only: no control character (C0, DEL or C1),
// no broken or overlong sequence.
inline bool PrintableUtf8(std::string_view Text) {
    for (size_t K = 0; K < Text.size();) {
        const auto Lead = static_cast<unsigned char>(Text[K]);
        if (Lead < 0x80) {
            if (Lead < 32 || Lead == 127) return false;
            ++K;
            continue;
        }
        const size_t Length = Lead >= 0xF8   ? 0
                              : Lead >= 0xF0 ? 4
                              : Lead >= 0xE0 ? 3
                              : Lead >= 0xC0 ? 2
                                             : 0;
        if (Length == 0 || K + Length > Text.size()) return false;
        uint32_t Code = Lead & (0x7F >> Length);
        for (size_t J = 1; J < Length; ++J) {
            const auto Next = static_cast<unsigned char>(Text[K + J]);
            if ((Next & 0xC0) != 0x80) return false;
            Code = Code << 6 | (Next & 0x3F);
        }
        const uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (Code < Least[Length] || Code > 0x10FFFF || (Code >= 0xD800 && Code < 0xE000) ||
            Code < 0xA0)
            return false;
        K += Length;
    }
    return true;
}

} // namespace zivor::test
