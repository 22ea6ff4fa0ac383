/*
 * Derives the engine's folder and the file paths inside it by string work alone; only the lookup
 * of the running program's own path asks the platform.
 */
#include "runwide/EnginePaths.h"

#include <algorithm>

#include "platform/Files.h"

namespace zivor {

std::string BaseNameFromPath(const std::string& ProgramPath) {
    if (ProgramPath.empty()) return DefaultBaseName;
    size_t Slash = ProgramPath.find_last_of("/\\");
    size_t NameStart = Slash == std::string::npos ? 0 : Slash + 1;
    // A leading dot marks a hidden file, not an extension.
    size_t Dot = ProgramPath.find('.', NameStart + 1);
    // "C:\games\engine.exe" gives "C:\games\engine"; the separators stay as they are until
    // EngineFolder rewrites them.
    if (Dot != std::string::npos) return ProgramPath.substr(0, Dot);
    // A program without an extension would otherwise share its path with its own folder, which a
    // file system does not allow.
    return ProgramPath.substr(0, NameStart) + DefaultBaseName;
}

std::string ProgramBaseName() {
    return BaseNameFromPath(ExecutablePath());
}

std::string EngineFolder(const std::string& BaseName) {
    std::string Folder = BaseName;
    std::replace(Folder.begin(), Folder.end(), '\\', '/');
    return Folder;
}

std::string FolderName(const std::string& Folder) {
    size_t Slash = Folder.find_last_of('/');
    return Slash == std::string::npos ? Folder : Folder.substr(Slash + 1);
}

std::string LearningFilePath(const std::string& Folder, const std::string& FileName) {
    return Folder + "/" + FileName;
}

} // namespace zivor
