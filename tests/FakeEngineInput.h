#pragma once
// The input side of the tests' fake engines: a received line made ready to act on.

#include <cctype>
#include <cstdio>
#include <string>

namespace zivor::test {

// Takes a CR line end off Line, appends the line to Log (when given, flushed at once, so a test
// reads it while the engine runs), and gives the line's first word in upper case.
inline std::string FakeCommandWord(std::string& Line, FILE* Log) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Log) {
        std::fprintf(Log, "%s\n", Line.c_str());
        std::fflush(Log);
    }
    std::string Word = Line.substr(0, Line.find(' '));
    for (char& C : Word) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return Word;
}

} // namespace zivor::test
