// A small engine of the stdio line protocol for the manager's tests: it plays the first empty
// square (row by row from 0,0) and can be told to misbehave at one of its moves.
//
// Usage: zivor-fake-stdio-engine MODE MOVE [LOG [BYTES]]
//   MODE  play (never misbehaves), silent (no answer), garbage (answers "hello"), error
//         (answers "ERROR ..." and nothing else), exit (exits with status 3), occupied (answers
//         a taken square), offboard (answers 20,0), say:TEXT (sends the line TEXT before its
//         answer), flood:TEXT (sends the line TEXT without end instead of an answer)
//   MOVE  the number of its own move (from 1) at which it misbehaves
//   LOG   a file to which every line received is appended, without its line end
//   BYTES a file to which every byte received is appended
// Its status text before every answer is "first empty" and a letter, or the value of
// FAKE_MESSAGE when that is set.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "tests/FakeEngineInput.h"

namespace {

// The fake's board: 0 empty, 1 its own stone, 2 the opponent's.
int Board[20][20];

// Reads "X,Y" or "X,Y,C" from Text; false if it is neither.
bool ReadNumbers(const std::string& Text, int& X, int& Y, int& C) {
    C = 0;
    int Read = std::sscanf(Text.c_str(), " %d , %d , %d", &X, &Y, &C);
    return Read >= 2 && X >= 0 && X < 20 && Y >= 0 && Y < 20;
}

// Answers a move request: the first empty square, unless this is the move to misbehave at.
void Answer(const std::string& Mode, int Move, int BadMove) {
    const char* Message = std::getenv("FAKE_MESSAGE");
    std::cout << "DEBUG thinking\n"
              << "MESSAGE " << (Message ? Message : "first empty \xc4\x8d") << "\n";
    if (Move == BadMove && Mode.rfind("say:", 0) == 0) {
        std::cout << Mode.substr(4) << "\n";
    } else if (Move == BadMove && Mode != "play") {
        if (Mode.rfind("flood:", 0) == 0)
            for (;;) std::cout << Mode.substr(6) << "\n";
        if (Mode == "silent") {
            std::cout.flush();
            for (;;) pause();
        }
        if (Mode == "garbage") std::cout << "hello\n";
        if (Mode == "error") std::cout << "ERROR no idea\n";
        if (Mode == "exit") std::exit(3);
        if (Mode == "offboard") std::cout << "20,0\n";
        if (Mode == "occupied") {
            for (int Y = 0; Y < 20; ++Y)
                for (int X = 0; X < 20; ++X)
                    if (Board[Y][X] != 0) {
                        std::cout << X << "," << Y << "\n" << std::flush;
                        return;
                    }
        }
        std::cout.flush();
        return;
    }
    for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 20; ++X)
            if (Board[Y][X] == 0) {
                Board[Y][X] = 1;
                std::cout << X << "," << Y << "\n" << std::flush;
                return;
            }
}

} // namespace

// Speaks the protocol on standard input and output until END or the end of the input.
int main(int Argc, char** Argv) {
    std::string Mode = Argc > 1 ? Argv[1] : "play";
    int BadMove = Argc > 2 ? std::atoi(Argv[2]) : 0;
    FILE* Log = Argc > 3 ? std::fopen(Argv[3], "a") : nullptr;
    FILE* Bytes = Argc > 4 ? std::fopen(Argv[4], "a") : nullptr;
    int Move = 0;
    bool InBoard = false;
    for (std::string Line; std::getline(std::cin, Line);) {
        if (Bytes) {
            std::fprintf(Bytes, "%s%s", Line.c_str(), std::cin.eof() ? "" : "\n");
            std::fflush(Bytes);
        }
        const std::string Word = zivor::test::FakeCommandWord(Line, Log);
        int X = 0, Y = 0, C = 0;
        if (InBoard) {
            if (Word == "DONE") {
                InBoard = false;
                Answer(Mode, ++Move, BadMove);
            } else if (ReadNumbers(Line, X, Y, C)) {
                Board[Y][X] = C == 1 ? 1 : 2;
            }
        } else if (Word == "START") {
            std::cout << (Line == "START 20" ? "OK" : "ERROR size") << "\n" << std::flush;
        } else if (Word == "BEGIN") {
            Answer(Mode, ++Move, BadMove);
        } else if (Word == "TURN" && ReadNumbers(Line.substr(5), X, Y, C)) {
            Board[Y][X] = 2;
            Answer(Mode, ++Move, BadMove);
        } else if (Word == "BOARD") {
            std::memset(Board, 0, sizeof Board);
            InBoard = true;
        } else if (Word == "END") {
            return 0;
        } else if (Word != "INFO") {
            std::cout << "UNKNOWN " << Line << "\n" << std::flush;
        }
    }
    return 0;
}
