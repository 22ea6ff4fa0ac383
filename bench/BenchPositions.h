#pragma once
// The portable pieces shared by the bench programs: the usage text and positions written from
// game records, as exchange files or as the brain's BOARD command. Header-only, so each bench stays
// one source file.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zivor::bench {

// Prints Usage to standard output when an argument asks for help ("--help" or "-h"); true
// then, and the program exits with status 0.
inline bool PrintedHelp(int Argc, char** Argv, const char* Usage) {
    for (int I = 1; I < Argc; ++I) {
        const std::string Argument = Argv[I];
        if (Argument == "--help" || Argument == "-h") {
            std::fputs(Usage, stdout);
            return true;
        }
    }
    return false;
}

// Writes "Plocha.dat" and "Tah.dat" into Dir for the position after the moves of Line
// ("X,Y X,Y ...", 'x' first); the side to move plays. False for a malformed or illegal line.
inline bool WriteGamePosition(const std::filesystem::path& Dir, const std::string& Line,
                              int& StoneCount) {
    std::vector<std::string> Rows(20, std::string(20, '.'));
    std::istringstream In(Line);
    std::string Move;
    StoneCount = 0;
    while (In >> Move) {
        int X = -1, Y = -1;
        if (std::sscanf(Move.c_str(), "%d,%d", &X, &Y) != 2 || X < 0 || X > 19 || Y < 0 || Y > 19 ||
            Rows[size_t(Y)][size_t(X)] != '.')
            return false;
        Rows[size_t(Y)][size_t(X)] = StoneCount++ % 2 ? 'o' : 'x';
    }
    std::ofstream Board(Dir / "Plocha.dat", std::ios::binary);
    for (const std::string& Row : Rows) Board << Row << "\r\n";
    std::ofstream(Dir / "Tah.dat", std::ios::binary) << (StoneCount % 2 ? "o" : "x");
    return true;
}

// The BOARD command of the brain protocol for the position after the moves of Line ("X,Y X,Y
// ...", 'x' first), the side to move being the engine's (code 1).
inline std::string BrainBoardCommand(const std::string& Line) {
    std::vector<std::string> Moves;
    std::istringstream In(Line);
    for (std::string Move; In >> Move;) Moves.push_back(Move);
    std::string Text = "BOARD\n";
    for (size_t K = 0; K < Moves.size(); ++K)
        Text += Moves[K] + ((Moves.size() - K) % 2 == 0 ? ",1\n" : ",2\n");
    return Text + "DONE\n";
}

// The non-empty lines of a positions file that are not comments.
inline std::vector<std::string> ReadPositionLines(const std::string& Path) {
    std::vector<std::string> Lines;
    std::ifstream In(Path);
    for (std::string Line; std::getline(In, Line);)
        if (!Line.empty() && Line[0] != '#') Lines.push_back(Line);
    return Lines;
}

} // namespace zivor::bench
