#pragma once
// Running the built manager program from the manager's tests, and writing the small engines
// those tests play against.

#include <cstdint>
#include <string>
#include <vector>

namespace zivor::test {

// Output and exit status of one run of the manager.
struct TManagerRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs the manager with Args in the working directory, Input on its standard input; −1 as
// status if it did not exit normally, or was killed as hung after LimitMillis (0: no limit).
// Input and output go through files there.
TManagerRun RunManager(const std::vector<std::string>& Args, const std::string& Input = "",
                       int64_t LimitMillis = 0);

// Writes an executable shell script Name (in the working directory) with the given body after
// the "#!/bin/sh" line; returns its full path.
std::string WriteScript(const std::string& Name, const std::string& Body);

// Writes a script Name that runs the fake stdio engine in Mode (no ' in it), misbehaving at
// its move BadMove and appending the lines it receives to Name + ".log" and their bytes to
// Name + ".bytes"; returns its full path.
std::string FakeStdioEngine(const std::string& Name, const std::string& Mode, int BadMove = 0);

// True while process Pid runs (a zombie counts as ended: it has nothing left to do).
bool ProcessRuns(int Pid);

} // namespace zivor::test
