#pragma once
// Private temporary working directories for engines, and the folder of the running process
// that holds them: locked while the process lives, so the folder a killed manager left behind
// is known as stale and removed by the next one.

#include <string>

namespace zivor::manager {

// Start of the name of the folder, in the system's temporary directory, that holds the
// engines' working directories of one manager process.
constexpr const char* RunFolderPrefix = "zivor-manager-";

// The file in that folder that its process holds locked (flock) for as long as it lives; the
// lock goes with the process, however it ends. A folder whose files are kept has none.
constexpr const char* OwnerLockName = "owner.lock";

// Removes every folder Base/zivor-manager-* that is a real directory of this user (not a
// symbolic link) holding a regular file owner.lock that nobody holds locked: the folder of a
// process that is gone. Anything else, a live process's folder, a folder kept on purpose,
// someone else's or one of another form, is left alone. Returns the number removed.
int RemoveStaleRunFolders(const std::string& Base);

// A private temporary directory inside this process's folder, removed with everything in it
// when the object goes (unless told to keep it). The process's folder is made, after stale
// ones are removed, when the first of them is made, and removed when the process ends.
class TWorkDir {
public:
    TWorkDir();
    ~TWorkDir();
    TWorkDir(const TWorkDir&) = delete;
    TWorkDir& operator=(const TWorkDir&) = delete;
    // False when the directory could not be made.
    bool Valid() const { return !Path.empty(); }
    const std::string& Dir() const { return Path; }
    // Keeps this directory, and so the process's folder, after the process ends.
    void Keep();

private:
    std::string Path;
    bool Kept = false;
};

} // namespace zivor::manager
