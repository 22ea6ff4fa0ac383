#include "runwide/Config.h"

#include <optional>

#include "platform/Files.h"

namespace zivor {

namespace {

// Longest piece of a line repeated in a report, and longest path named in one.
constexpr size_t EchoBytes = 40;
constexpr size_t PathBytes = 200;

// The length of the UTF-8 sequence of a printable character beyond ASCII at the start of Text
// (no C1 control, no overlong form, no surrogate); 0 when there is none.
size_t PrintableSequence(std::string_view Text) {
    if (Text.empty()) return 0;
    const auto Byte = [&](size_t K) { return static_cast<unsigned char>(Text[K]); };
    const unsigned char Lead = Byte(0);
    const size_t Length = Lead >= 0xC2 && Lead <= 0xDF   ? 2
                          : Lead >= 0xE0 && Lead <= 0xEF ? 3
                          : Lead >= 0xF0 && Lead <= 0xF4 ? 4
                                                         : 0;
    if (Length == 0 || Text.size() < Length) return 0;
    for (size_t K = 1; K < Length; ++K)
        if ((Byte(K) & 0xC0) != 0x80) return 0;
    // The second byte's range rules out C1 controls, overlong forms, surrogates and code
    // points beyond U+10FFFF.
    const unsigned char Second = Byte(1);
    if ((Lead == 0xC2 && Second < 0xA0) || (Lead == 0xE0 && Second < 0xA0) ||
        (Lead == 0xED && Second > 0x9F) || (Lead == 0xF0 && Second < 0x90) ||
        (Lead == 0xF4 && Second > 0x8F))
        return 0;
    return Length;
}

// Text fit to be repeated in a report: printable ASCII and the printable characters of UTF-8
// as they are (a folder's name with its letters), every other byte as '?'; at most Limit
// bytes, never a part of a character.
std::string Echo(std::string_view Text, size_t Limit = EchoBytes) {
    std::string Out;
    size_t K = 0;
    while (K < Text.size()) {
        const size_t Length = PrintableSequence(Text.substr(K));
        const size_t Taken = Length > 0 ? Length : 1;
        if (K + Taken > Limit) break;
        if (Length > 0)
            Out.append(Text.substr(K, Length));
        else
            Out.push_back(Text[K] >= 32 && Text[K] <= 126 ? Text[K] : '?');
        K += Taken;
    }
    if (K < Text.size()) Out += "...";
    return Out;
}

// The text without the blanks around it.
std::string_view Trim(std::string_view Text) {
    constexpr std::string_view Blanks = " \t\r\v\f";
    size_t First = Text.find_first_not_of(Blanks);
    if (First == std::string_view::npos) return {};
    size_t Last = Text.find_last_not_of(Blanks);
    return Text.substr(First, Last - First + 1);
}

// Whether Text equals Lower (written in lower case) in any case.
bool SameWord(std::string_view Text, std::string_view Lower) {
    if (Text.size() != Lower.size()) return false;
    for (size_t K = 0; K < Text.size(); ++K) {
        char C = Text[K];
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
        if (C != Lower[K]) return false;
    }
    return true;
}

// The keys the file knows.
enum class TKey { Search, Hash };

// Adds the reports of one source to Result: the first MaxConfigProblems of them, then a count
// of the rest.
void KeepProblems(const std::vector<std::string>& Found, const std::string& Source,
                  TConfigResult& Result) {
    for (size_t K = 0; K < Found.size() && K < MaxConfigProblems; ++K)
        Result.Problems.push_back(Found[K]);
    if (Found.size() > MaxConfigProblems)
        Result.Problems.push_back(Source + ": " + std::to_string(Found.size() - MaxConfigProblems) +
                                  " more problems; those lines are ignored too");
}

} // namespace

bool ParseSearchKind(std::string_view Text, TSearchKind& Kind) {
    if (SameWord(Text, "staircase")) {
        Kind = TSearchKind::Staircase;
        return true;
    }
    if (SameWord(Text, "full")) {
        Kind = TSearchKind::Full;
        return true;
    }
    return false;
}

bool ParseHashMiB(std::string_view Text, int32_t& MiB) {
    if (Text.empty() || Text.size() > 9) return false;
    int64_t Value = 0;
    for (char C : Text) {
        if (C < '0' || C > '9') return false;
        Value = Value * 10 + (C - '0');
    }
    if (Value < MinHashMiB || Value > MaxHashMiB) return false;
    MiB = static_cast<int32_t>(Value);
    return true;
}

void ApplyConfigText(std::string_view Text, const std::string& Source, TConfigResult& Result) {
    // A byte-order mark, as some editors write one, is not part of the first key.
    if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
    std::vector<std::string> Found;
    std::optional<size_t> SetOn[2]; // line of the value in force, per key
    size_t LineNumber = 0;
    while (!Text.empty()) {
        size_t End = Text.find('\n');
        std::string_view Line = Text.substr(0, End);
        Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
        ++LineNumber;
        std::string Where = Source + " line " + std::to_string(LineNumber) + ": ";
        std::string_view Content = Trim(Line.substr(0, Line.find('#')));
        if (Content.empty()) continue;
        size_t Equals = Content.find('=');
        if (Equals == std::string_view::npos) {
            Found.push_back(Where + "\"" + Echo(Content) + "\" is no key = value line; ignored");
            continue;
        }
        std::string_view Key = Trim(Content.substr(0, Equals));
        std::string_view Value = Trim(Content.substr(Equals + 1));
        TKey Known;
        if (SameWord(Key, "search")) {
            Known = TKey::Search;
        } else if (SameWord(Key, "hash")) {
            Known = TKey::Hash;
        } else {
            Found.push_back(Where + "unknown key \"" + Echo(Key) +
                            "\" (known: search, hash); ignored");
            continue;
        }
        bool Good = Known == TKey::Search ? ParseSearchKind(Value, Result.Config.Search)
                                          : ParseHashMiB(Value, Result.Config.HashMiB);
        if (!Good) {
            Found.push_back(Where + "bad value \"" + Echo(Value) + "\" for " +
                            (Known == TKey::Search
                                 ? "search (staircase or full)"
                                 : "hash (MiB from " + std::to_string(MinHashMiB) + " to " +
                                       std::to_string(MaxHashMiB) + ")") +
                            "; ignored");
            continue;
        }
        std::optional<size_t>& Earlier = SetOn[static_cast<int>(Known)];
        if (Earlier)
            Found.push_back(Where + std::string(Known == TKey::Search ? "search" : "hash") +
                            " replaces the value of line " + std::to_string(*Earlier));
        Earlier = LineNumber;
    }
    KeepProblems(Found, Source, Result);
}

void ApplyConfigFile(const std::string& Folder, TConfigResult& Result) {
    std::string Path = Folder + "/" + ConfigFileName;
    if (!PathExists(Path)) return;
    std::string Source = Echo(Path, PathBytes);
    if (!IsRegularFile(Path)) {
        Result.Problems.push_back(Source + ": not a file; ignored");
        return;
    }
    std::optional<std::vector<uint8_t>> Bytes = ReadFilePrefix(Path, MaxConfigBytes + 1);
    if (!Bytes) {
        Result.Problems.push_back(Source + ": cannot be read; ignored");
        return;
    }
    if (Bytes->size() > MaxConfigBytes) {
        Result.Problems.push_back(Source + ": longer than " + std::to_string(MaxConfigBytes) +
                                  " bytes; ignored");
        return;
    }
    ApplyConfigText({reinterpret_cast<const char*>(Bytes->data()), Bytes->size()}, Source, Result);
}

} // namespace zivor
