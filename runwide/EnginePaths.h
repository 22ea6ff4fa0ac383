#pragma once
// Where the engine keeps its own files: the base name derived from the program's path, the
// folder it names, and the book and learning files inside it. Every front end uses the same
// rule for the base name; the learning files take their folder as an argument, so a front end
// may keep them elsewhere.

#include <string>

namespace zivor {

// Base name used when the program's path is unknown: the folder "Zivor" in the working
// directory.
inline constexpr const char* DefaultBaseName = "Zivor";

// The base name for a program path: the path without the extension of the program's own file
// name (from its first '.' that is not the name's first character). A file name without one
// gives the program's folder followed by "Zivor"; an empty path gives DefaultBaseName. Both
// '/' and '\' separate folders; dots in folder names never count.
std::string BaseNameFromPath(const std::string& ProgramPath);

// The base name of the running program, by the rule of BaseNameFromPath over its own path.
std::string ProgramBaseName();

// The folder a base name stands for, with every '\' written as '/'.
std::string EngineFolder(const std::string& BaseName);

// The last component of a folder: what follows its last '/'.
std::string FolderName(const std::string& Folder);

// The path of the learning file FileName inside Folder.
std::string LearningFilePath(const std::string& Folder, const std::string& FileName);

} // namespace zivor
