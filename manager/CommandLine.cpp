/*
 * Splits a text into the words of a command in one pass. Each turn of the main loop handles a
 * single character, an escaped pair or a whole quoted part and adds it to Word; a blank or the end
 * of the text moves Word to Words. The first refusal ends the pass with Error set.
 */
#include "manager/CommandLine.h"

#include <cstring>

namespace zivor::manager {

namespace {

// True for a blank that separates words.
bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

// True for a character that means more than itself to a shell anywhere outside quotes.
bool IsShellSyntax(char C) {
    // strchr also finds the zero that ends its string, so a zero character has to be ruled out
    // first.
    return C != '\0' && std::strchr("|&;<>()$`*?", C) != nullptr;
}

// True for a character that means more than itself to a shell at the start of a word.
bool IsShellSyntaxAtWordStart(char C) {
    return C == '~' || C == '#';
}

} // namespace

std::optional<std::vector<std::string>> SplitCommandLine(const std::string& Text,
                                                         std::string& Error) {
    std::vector<std::string> Words;
    std::string Word;
    bool InWord = false;
    auto Refuse = [&](char C) {
        Error = std::string("'") + C +
                "' would mean something to a shell, and none runs here: quote it ('...')";
        return std::nullopt;
    };
    for (size_t I = 0; I < Text.size(); ++I) {
        char C = Text[I];
        if (IsBlank(C)) {
            if (InWord) Words.push_back(Word);
            Word.clear();
            InWord = false;
            continue;
        }
        // Inside a word these characters are ordinary: a#b is accepted, while #b is refused.
        if (!InWord && IsShellSyntaxAtWordStart(C)) return Refuse(C);
        // Set before quotes are looked at, so that '' counts as a word although it adds no
        // character: a '' b gives three words.
        InWord = true;
        if (C == '\\') {
            if (++I == Text.size()) {
                Error = "a backslash at the end";
                return std::nullopt;
            }
            Word += Text[I];
        } else if (C == '\'') {
            size_t End = Text.find('\'', I + 1);
            if (End == std::string::npos) {
                Error = "a ' without its closing '";
                return std::nullopt;
            }
            Word.append(Text, I + 1, End - I - 1);
            I = End;
        } else if (C == '"') {
            for (++I;; ++I) {
                if (I == Text.size()) {
                    Error = "a \" without its closing \"";
                    return std::nullopt;
                }
                char D = Text[I];
                if (D == '"') break;
                if (D == '$' || D == '`') return Refuse(D);
                // Before a letter the backslash itself is kept: "a\nb" keeps both the backslash
                // and the n.
                if (D == '\\' && I + 1 < Text.size() && std::strchr("\"\\$`", Text[I + 1])) {
                    Word += Text[++I];
                    continue;
                }
                Word += D;
            }
        } else if (IsShellSyntax(C)) {
            return Refuse(C);
        } else {
            Word += C;
        }
    }
    if (InWord) Words.push_back(Word);
    if (Words.empty()) {
        Error = "no program given";
        return std::nullopt;
    }
    return Words;
}

} // namespace zivor::manager
