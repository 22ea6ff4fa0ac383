#pragma once
// Constant texts of the engine: the names of the files it reads and writes, and the eight
// groups of chat remarks written into the log line.

namespace zivor {

// Exchange files in the working directory.
inline constexpr const char* MoveFileName = "Tah.dat";
inline constexpr const char* BoardFileName = "Plocha.dat";
inline constexpr const char* LogFileName = "msg.dat";
inline constexpr const char* TimeOutsFileName = "TimeOuts.dat";

// Learning files, inside the base-name folder.
inline constexpr const char* ReplyDistanceFileName = "LaEnBg.ziv";
inline constexpr const char* LostDistanceFileName = "LaEnBgL.ziv";

// Remarks in every group.
constexpr int RemarksPerGroup = 11;

// A group of remarks, each a NUL-terminated Windows-1250 string.
using TMessageGroup = const char* const[RemarksPerGroup];

extern const TMessageGroup Greetings;
extern const TMessageGroup Bored;
extern const TMessageGroup YouLost;
extern const TMessageGroup WinSuffix;
extern const TMessageGroup GiveUp;
extern const TMessageGroup LetsStart;
extern const TMessageGroup Cheeky;
extern const TMessageGroup Gloomy;

// A remark drawn uniformly at random from Group with the run's generator.
const char* DrawRemark(const TMessageGroup& Group);

} // namespace zivor
