#pragma once
// A private temporary working directory for an engine.

#include <string>

namespace zivor::manager {

// A private temporary directory, removed with everything in it when the object goes (unless
// told to keep it).
class TWorkDir {
public:
    TWorkDir();
    ~TWorkDir();
    TWorkDir(const TWorkDir&) = delete;
    TWorkDir& operator=(const TWorkDir&) = delete;
    // False when the directory could not be made.
    bool Valid() const { return !Path.empty(); }
    const std::string& Dir() const { return Path; }
    void Keep() { Kept = true; }

private:
    std::string Path;
    bool Kept = false;
};

} // namespace zivor::manager
