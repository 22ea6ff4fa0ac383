// The platform layer: the reference list and its sort, the clock, the random generator and the
// conversion of the engine's texts for the terminal.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/Clock.h"
#include "platform/Cp1250.h"
#include "platform/List.h"
#include "platform/Memory.h"
#include "platform/Random.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

int32_t CompareInts(void* A, void* B) {
    int X = *static_cast<int*>(A), Y = *static_cast<int*>(B);
    return X < Y ? -1 : X > Y;
}

int32_t CompareCoinFlip(void*, void*) {
    return Random(3) - 1;
}

TEST(PlatformTest, ListEditsKeepOrder) {
    int V[4] = {0, 1, 2, 3};
    TList L;
    L.Add(&V[0]);
    L.Add(&V[2]);
    L.Insert(1, &V[1]);
    L.Insert(3, &V[3]);
    ASSERT_EQ(L.Count(), 4);
    for (int I = 0; I < 4; ++I) EXPECT_EQ(L.Get(I), &V[I]);
    EXPECT_EQ(L.IndexOf(&V[2]), 2);
    L.Delete(0);
    EXPECT_EQ(L.Get(0), &V[1]);
    EXPECT_EQ(L.Remove(&V[3]), 2);
    EXPECT_EQ(L.IndexOf(&V[3]), -1);
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
}

TEST(PlatformTest, SortOrdersByTheComparison) {
    Rng().Seed(7);
    for (int Size : {0, 1, 2, 3, 17, 1000}) {
        std::vector<int> Values(static_cast<size_t>(Size));
        for (int& X : Values) X = Random(50); // many equal values
        TList L;
        for (int& X : Values) L.Add(&X);
        L.Sort(CompareInts);
        std::vector<int> Got;
        for (int I = 0; I < L.Count(); ++I) Got.push_back(*static_cast<int*>(L.Get(I)));
        std::sort(Values.begin(), Values.end());
        EXPECT_EQ(Got, Values) << Size;
    }
}

TEST(PlatformTest, SortSurvivesAnInconsistentComparison) {
    Rng().Seed(11);
    std::vector<int> Values(500);
    TList L;
    for (int& X : Values) L.Add(&X);
    L.Sort(CompareCoinFlip);
    EXPECT_EQ(L.Count(), 500);
    std::vector<void*> Items = L.Raw();
    std::sort(Items.begin(), Items.end());
    EXPECT_EQ(std::unique(Items.begin(), Items.end()), Items.end()); // a permutation still
}

TEST(PlatformTest, SystemClockIsLocalTimeInDaysAndNeverGoesBack) {
    TSystemClock Clock;
    double First = Clock.Now();
    std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    double Expected = 25569.0 + (double(Now) + double(Local.tm_gmtoff)) / 86400.0;
    EXPECT_NEAR(First, Expected, 2.0 / 86400.0);
    double Last = First;
    for (int I = 0; I < 1000; ++I) {
        double T = Clock.Now();
        EXPECT_GE(T, Last);
        Last = T;
    }
}

TEST(PlatformTest, RandomDrawsStayInRangeAndCoverIt) {
    Rng().Seed(99);
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
    std::vector<int> Seen(11);
    for (int I = 0; I < 11000; ++I) {
        int R = Random(11);
        ASSERT_TRUE(R >= 0 && R < 11);
        ++Seen[static_cast<size_t>(R)];
    }
    for (int Count : Seen) EXPECT_GT(Count, 800); // about 1000 each
}

// Every byte of the code page converts as the system's converter reads it; ASCII, control bytes
// and NUL included, passes unchanged, and the five bytes without a character become '?'.
TEST(PlatformTest, Cp1250ToUtf8ReadsEveryByteAsTheSystemConverterDoes) {
    ASSERT_EQ(test::Utf8FromWindows1250("\x8A"), "\u0160") << "the system has no CP1250 converter";
    std::string Ascii;
    for (int B = 0; B < 0x80; ++B) Ascii += static_cast<char>(B);
    EXPECT_EQ(Cp1250ToUtf8(Ascii), Ascii);
    int Undefined = 0;
    for (int B = 0x80; B <= 0xFF; ++B) {
        const std::string Byte(1, static_cast<char>(B));
        std::string Expected = test::Utf8FromWindows1250(Byte);
        if (Expected == "<invalid>") {
            Expected = "?";
            ++Undefined;
        }
        EXPECT_EQ(Cp1250ToUtf8(Byte), Expected) << std::hex << B;
    }
    EXPECT_EQ(Undefined, 5);
    EXPECT_EQ(Cp1250ToUtf8(std::string_view("\x8A\x81x\0\xFF", 5)), std::string("Š?x\0˙", 7));
    EXPECT_EQ(Cp1250ToUtf8(""), "");
}

// The resident peak is read from the status text's VmHWM line, in kB; anything else there is
// no reading. The running process has one, and it covers what the process has touched.
TEST(PlatformTest, ResidentPeakComesFromTheStatusText) {
    const std::pair<const char*, std::optional<int64_t>> Cases[] = {
        {"Name:\tx\nVmPeak:\t  9000 kB\nVmHWM:\t    1234 kB\nVmRSS:\t 1000 kB\n", 1234 * 1024},
        {"VmHWM: 0 kB", 0},
        {"VmHWM:\t77 kB\r\n", 77 * 1024},
        {"VmRSS:\t1000 kB\n", std::nullopt},
        {"VmHWM:\t kB\n", std::nullopt},
        {"VmHWM:\t12\n", std::nullopt},
        {"VmHWM:\t99999999999999999999 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (auto [Text, Bytes] : Cases) EXPECT_EQ(ParseResidentPeak(Text), Bytes) << Text;
#if defined(__linux__)
    std::vector<char> Touched(32u << 20, 1); // 32 MB written, so resident
    std::optional<int64_t> Peak = ResidentPeakBytes();
    ASSERT_TRUE(Peak.has_value());
    EXPECT_GE(*Peak, int64_t{32} << 20);
    EXPECT_EQ(Touched[12345], 1);
#endif
}

} // namespace
} // namespace zivor
