// The Windows-1250 to UTF-8 conversion of the status texts, checked byte by byte against the
// C library's converter and on the engine's own remarks.

#include <iconv.h>

#include <string>

#include "engine/Cp1250.h"
#include "engine/ZivorConst.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

// The C library's conversion of one byte, or nothing when it has no mapping for it.
std::string ReferenceUtf8(unsigned char Byte) {
    iconv_t Converter = iconv_open("UTF-8", "CP1250");
    if (Converter == iconv_t(-1)) return "<no converter>";
    char In[1] = {static_cast<char>(Byte)};
    char Out[8] = {};
    char* InPtr = In;
    char* OutPtr = Out;
    size_t InLeft = 1, OutLeft = sizeof Out;
    size_t Rc = iconv(Converter, &InPtr, &InLeft, &OutPtr, &OutLeft);
    iconv_close(Converter);
    if (Rc == size_t(-1)) return "";
    return std::string(Out, sizeof Out - OutLeft);
}

TEST(Cp1250Test, EveryByteMatchesTheCLibraryConverter) {
    if (ReferenceUtf8('a') == "<no converter>") GTEST_SKIP() << "no CP1250 converter here";
    int Unassigned = 0;
    for (int Byte = 0; Byte < 256; ++Byte) {
        std::string Ours = Cp1250ToUtf8(std::string(1, static_cast<char>(Byte)));
        std::string Reference = ReferenceUtf8(static_cast<unsigned char>(Byte));
        if (Reference.empty()) {
            ++Unassigned;
            EXPECT_EQ(Ours, "\xEF\xBF\xBD") << Byte; // U+FFFD
        } else {
            EXPECT_EQ(Ours, Reference) << Byte;
        }
    }
    EXPECT_EQ(Unassigned, 5);
}

TEST(Cp1250Test, RemarksComeOutAsTheirCzechText) {
    EXPECT_EQ(Cp1250ToUtf8(Greetings[2]), "T\u011B p\u00E9ro!");                   // Tě péro!
    EXPECT_EQ(Cp1250ToUtf8(Gloomy[9]), "Tohle zkon\u010D\u00ED \u0161patn\u011B"); // Tohle zkončí…
    EXPECT_EQ(Cp1250ToUtf8(Cheeky[1]), "Ty se cejt\u00ED\u0161.");
    EXPECT_EQ(Cp1250ToUtf8("Val=  1128 (1/4/20)"), "Val=  1128 (1/4/20)");
    EXPECT_EQ(Cp1250ToUtf8(""), "");
}

} // namespace
} // namespace zivor
