#pragma once
// The command sequence of an analysis GUI, run against a brain over pipes and checked line by
// line: YXSHOWINFO, YXBOARD, YXNBEST 3 without a time limit stopped by YXSTOP, a move without a
// time limit stopped by STOP, and END during a think. Shared by the brain's tests and the
// zivor-gui-session program (which runs it against the Windows engine under Wine). Header-only,
// as the rest of the bench support.

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "turn/TurnDriver.h"
#include "bench/BenchSupport.h"

namespace zivor::bench {

// What a scripted session found: every line sent ("> ") and read ("< "), and what was wrong.
struct TGuiSessionResult {
    std::vector<std::string> Transcript;
    std::vector<std::string> Failures;
    bool Passed() const { return Failures.empty(); }
};

// The scripted GUI session against Brain (started, nothing sent yet). Every wait has a guard of
// a minute against a brain that hangs; nothing is judged by its timing.
class TGuiSession {
public:
    explicit TGuiSession(TPipedProgram& Brain) : Brain(Brain) {}

    TGuiSessionResult Run() {
        Opening();
        if (Result.Passed()) NBestStoppedByYxStop();
        if (Result.Passed()) MoveStoppedByStop();
        if (Result.Passed()) EndDuringAThink();
        return Result;
    }

private:
    // The board as the brain sees it: 0 empty, 1 its own stones, 2 the opponent's.
    using TBoardCodes = std::vector<std::vector<int>>;

    void Send(const std::string& Line) {
        Result.Transcript.push_back("> " + Line);
        if (!Brain.Send(Line + "\n")) Fail("the brain does not take " + Line);
    }
    std::string Read() {
        std::string Line = Brain.ReadLine(60000);
        Result.Transcript.push_back("< " + Line);
        return Line;
    }
    void Fail(const std::string& What) { Result.Failures.push_back(What); }
    bool Check(bool Holds, const std::string& What) {
        if (!Holds) Fail(What);
        return Holds;
    }

    // Whether Line is a move "X,Y" on the board; its square goes to X and Y.
    static bool IsMove(const std::string& Line, int& X, int& Y) {
        char Tail = 0;
        return std::sscanf(Line.c_str(), "%d,%d%c", &X, &Y, &Tail) == 2 && X >= 0 && X < 20 &&
               Y >= 0 && Y < 20;
    }

    // Checks a REALTIME line against the order of the lines before it: POS opens a root move,
    // DONE closes the one open, LOST and BEST follow the DONE of their move, REFRESH comes
    // between root moves; every square is an empty square of Board.
    void CheckRealtime(const std::string& Line, const TBoardCodes& Board) {
        static const std::regex Form(
            R"(MESSAGE REALTIME (REFRESH|(POS|DONE|BEST|LOST) ([0-9]{1,2}),([0-9]{1,2})))");
        std::smatch M;
        if (!Check(std::regex_match(Line, M, Form), "a REALTIME line out of form: " + Line)) return;
        if (M[1] == "REFRESH") {
            Check(Open.empty(), "REFRESH while " + Open + " is searched");
            Done.clear();
            return;
        }
        const std::string Square = M[3].str() + "," + M[4].str();
        const int X = std::stoi(M[3]), Y = std::stoi(M[4]);
        Check(X < 20 && Y < 20 && Board[X][Y] == 0, "a REALTIME square that is taken: " + Line);
        if (M[2] == "POS") {
            Check(Open.empty(), Line + " while " + Open + " is searched");
            Open = Square;
            Done.clear();
        } else if (M[2] == "DONE") {
            Check(Open == Square, Line + " closes a move that is not open (" + Open + ")");
            Open.clear();
            Done = Square;
        } else {
            Check(Open.empty() && Done == Square, Line + " does not follow the DONE of its move");
        }
    }

    // Reads the lines of a thought until its move, checking the REALTIME lines and the ranked
    // lines of YXNBEST (each group (1) (2) (3) of distinct moves). Returns the move line, or
    // "" after a failure. Until is called with every line first; once it returns true the
    // thought is told to stop with StopLine.
    template <typename TUntil>
    std::string Think(const TBoardCodes& Board, const std::string& StopLine, TUntil Until) {
        static const std::regex Ranked(
            R"(MESSAGE \(([0-9]+)\) (-?[0-9]+|[+-]M[0-9]+) \| [0-9]+-[0-9]+ \| ([0-9]+,[0-9]+)( [0-9]+,[0-9]+)*)");
        Open.clear();
        Done.clear();
        bool Stopped = false;
        int Expected = 1;
        std::set<std::string> Group;
        for (;;) {
            const std::string Line = Read();
            int X = -1, Y = -1;
            if (IsMove(Line, X, Y)) {
                Check(Board[X][Y] == 0, "the move " + Line + " is taken");
                Check(Expected == 1, "the move came inside a group of ranked lines");
                return Line;
            }
            if (!Check(Line.rfind("MESSAGE ", 0) == 0, "not a MESSAGE nor a move: " + Line))
                return "";
            std::smatch M;
            if (Line.rfind("MESSAGE REALTIME", 0) == 0) {
                CheckRealtime(Line, Board);
            } else if (std::regex_match(Line, M, Ranked)) {
                Check(std::stoi(M[1]) == Expected, "ranked line out of order: " + Line);
                Group.insert(M[3]);
                if (++Expected > 3) {
                    Check(Group.size() == 3, "three ranked lines, not three moves: " + Line);
                    ++RankedGroups;
                    Expected = 1;
                    Group.clear();
                }
            }
            if (!Stopped && Until(Line)) {
                Send(StopLine);
                Stopped = true;
            }
            if (!Result.Passed()) return "";
        }
    }

    // INFO show_detail, YXSHOWINFO and START, then the GUI's "no limit".
    void Opening() {
        Send("INFO show_detail 1");
        Send("YXSHOWINFO");
        std::set<std::string> Told;
        for (std::string Line = Read(); Line != "OK" || Told.size() < 2; Line = Read()) {
            if (!Check(Line.rfind("MESSAGE ", 0) == 0, "YXSHOWINFO answered " + Line)) return;
            for (const char* Key : {"MESSAGE INFO MAX_THREAD_NUM ", "MESSAGE INFO MAX_HASH_SIZE "})
                if (Line.rfind(Key, 0) == 0 && Line.size() > std::string(Key).size())
                    Told.insert(Key);
            if (Told.size() == 2) Send("START 20");
        }
        for (const char* Line : {"INFO timeout_turn 2000000", "INFO timeout_match 100000000",
                                 "INFO time_left 100000000", "INFO max_memory 0",
                                 "INFO thread_num 1", "INFO caution_factor 1"})
            Send(Line);
    }

    // YXBOARD sets a middle game without an answer (a five-stone opening that a strong engine
    // rates even, where no forced win cuts the thinking short); YXNBEST 3 without a time limit
    // reports ranked groups and REALTIME lines until YXSTOP, then answers a move of the
    // position, which it leaves as it was: TAKEBACK of the answer is refused.
    void NBestStoppedByYxStop() {
        const std::vector<std::vector<int>> Stones = {
            {13, 12, 2}, {12, 11, 1}, {10, 9, 2}, {10, 8, 1}, {12, 7, 2}};
        TBoardCodes Board(20, std::vector<int>(20, 0));
        Send("YXBOARD");
        for (const std::vector<int>& S : Stones) {
            Send(std::to_string(S[0]) + "," + std::to_string(S[1]) + "," + std::to_string(S[2]));
            Board[S[0]][S[1]] = S[2];
        }
        Send("DONE");
        Send("YXNBEST 3");
        RankedGroups = 0;
        bool Realtime = false;
        const std::string Move = Think(Board, "YXSTOP", [&](const std::string& Line) {
            Realtime = Realtime || Line.rfind("MESSAGE REALTIME", 0) == 0;
            return Realtime && RankedGroups >= 2;
        });
        if (Move.empty()) return;
        Check(RankedGroups >= 2, "fewer than two groups of ranked lines before the answer");
        Check(Realtime, "no REALTIME line before the answer");
        Send("TAKEBACK " + Move);
        Check(Read().rfind("ERROR ", 0) == 0, "YXNBEST placed its move " + Move);
    }

    // A move on a new position without a time limit thinks until STOP, then answers a move it
    // places: TAKEBACK of it is taken.
    void MoveStoppedByStop() {
        TBoardCodes Board(20, std::vector<int>(20, 0));
        Send("BOARD");
        for (const std::vector<int>& S :
             std::vector<std::vector<int>>{{9, 9, 1}, {10, 10, 2}, {9, 10, 1}, {10, 9, 2}}) {
            Send(std::to_string(S[0]) + "," + std::to_string(S[1]) + "," + std::to_string(S[2]));
            Board[S[0]][S[1]] = S[2];
        }
        Send("DONE");
        const std::string Move = Think(Board, "STOP", [](const std::string& Line) {
            return Line.rfind("MESSAGE REALTIME", 0) == 0;
        });
        if (Move.empty()) return;
        Send("TAKEBACK " + Move);
        Check(Read() == "OK", "the move " + Move + " was not placed");
    }

    // END while the brain thinks: it ends, writing no move.
    void EndDuringAThink() {
        Send("TURN 12,12");
        for (;;) {
            const std::string Line = Read();
            int X = -1, Y = -1;
            if (!Check(!IsMove(Line, X, Y), "the think ended by itself: " + Line)) return;
            if (!Check(Line.rfind("MESSAGE ", 0) == 0, "not a MESSAGE: " + Line)) return;
            if (Line.rfind("MESSAGE REALTIME", 0) == 0) break;
        }
        Send("END");
        const int Status = Brain.Wait(60000);
        Check(Status == 0, "END during a think: exit status " + std::to_string(Status));
        const std::string Rest = Brain.ReadRest(1000);
        size_t From = 0;
        for (size_t End; (End = Rest.find('\n', From)) != std::string::npos; From = End + 1) {
            std::string Line = Rest.substr(From, End - From);
            if (!Line.empty() && Line.back() == '\r') Line.pop_back();
            Result.Transcript.push_back("< " + Line);
            Check(Line.rfind("MESSAGE ", 0) == 0, "after END: " + Line);
        }
        Check(From == Rest.size(), "after END a part of a line: " + Rest.substr(From));
    }

    TPipedProgram& Brain;
    TGuiSessionResult Result;
    std::string Open; // the root move whose POS came and whose DONE has not
    std::string Done; // the root move whose DONE came last, for its BEST and LOST
    int RankedGroups = 0;
};

} // namespace zivor::bench
