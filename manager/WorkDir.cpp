#include "manager/WorkDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace zivor::manager {

namespace {

// The name the lock file has until it is locked: a folder is judged only by its owner.lock,
// so a folder being set up is never taken for a stale one.
constexpr const char* LockSetupName = "owner.lock.new";

// The system's temporary directory ($TMPDIR, else /tmp).
std::filesystem::path TemporaryBase() {
    std::error_code Error;
    std::filesystem::path Base = std::filesystem::temp_directory_path(Error);
    return Error ? std::filesystem::path("/tmp") : Base;
}

// A new private directory Parent/Stem + six random characters; "" when it cannot be made.
std::string MakeUniqueDir(const std::filesystem::path& Parent, const std::string& Stem) {
    std::string Template = (Parent / (Stem + "XXXXXX")).string();
    std::vector<char> Buffer(Template.begin(), Template.end());
    Buffer.push_back('\0');
    return mkdtemp(Buffer.data()) ? std::string(Buffer.data()) : std::string();
}

// True when the run folder Name in the directory open as BaseFd is stale: see
// RemoveStaleRunFolders. The lock taken to find out is let go at once: a folder whose process
// is gone is never taken over, only removed.
bool IsStaleRunFolder(int BaseFd, const char* Name) {
    int Folder = openat(BaseFd, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Folder < 0) return false;
    struct stat FolderInfo;
    bool Stale = false;
    if (fstat(Folder, &FolderInfo) == 0 && FolderInfo.st_uid == geteuid()) {
        int Lock = openat(Folder, OwnerLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        struct stat LockInfo, Linked;
        if (Lock >= 0 && fstat(Lock, &LockInfo) == 0 && S_ISREG(LockInfo.st_mode) &&
            LockInfo.st_uid == geteuid() && flock(Lock, LOCK_EX | LOCK_NB) == 0) {
            // Still the folder's lock file: another manager may have just removed the folder.
            Stale = fstatat(Folder, OwnerLockName, &Linked, AT_SYMLINK_NOFOLLOW) == 0 &&
                    Linked.st_ino == LockInfo.st_ino && Linked.st_dev == LockInfo.st_dev;
        }
        if (Lock >= 0) close(Lock);
    }
    close(Folder);
    return Stale;
}

// The folder of this process that holds the engines' working directories, with its lock.
class TRunFolder {
public:
    // Makes a working directory in the folder, making the folder first; "" on failure.
    std::string MakeWorkDir() {
        std::lock_guard<std::mutex> Guard(Lock);
        if (!Tried) {
            Tried = true;
            Open();
        }
        return Path.empty() ? std::string() : MakeUniqueDir(Path, "engine-");
    }

    // Keeps the folder after the process ends: without its lock file it is never taken for
    // a stale one.
    void Keep() {
        std::lock_guard<std::mutex> Guard(Lock);
        if (Kept || Path.empty()) return;
        Kept = true;
        unlink((std::filesystem::path(Path) / OwnerLockName).c_str());
    }

    ~TRunFolder() {
        if (Path.empty()) return;
        if (!Kept) {
            std::error_code Ignored;
            std::filesystem::remove_all(Path, Ignored);
        }
        close(LockFd);
    }

private:
    // Removes the stale folders and makes this process's, locked.
    void Open() {
        std::filesystem::path Base = TemporaryBase();
        RemoveStaleRunFolders(Base.string());
        std::string Made = MakeUniqueDir(Base, RunFolderPrefix);
        if (Made.empty()) return;
        std::filesystem::path Setup = std::filesystem::path(Made) / LockSetupName;
        int Fd = open(Setup.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Locked before it takes its name, so nobody ever sees it unlocked while we live.
        if (Fd >= 0 && flock(Fd, LOCK_EX) == 0 &&
            rename(Setup.c_str(), (std::filesystem::path(Made) / OwnerLockName).c_str()) == 0) {
            Path = Made;
            LockFd = Fd;
            return;
        }
        if (Fd >= 0) close(Fd);
        std::error_code Ignored;
        std::filesystem::remove_all(Made, Ignored);
    }

    std::mutex Lock;
    std::string Path;
    int LockFd = -1;
    bool Tried = false;
    bool Kept = false;
};

// The one run folder of this process, made when first needed and removed at its exit.
TRunFolder& ThisProcessFolder() {
    static TRunFolder Folder;
    return Folder;
}

} // namespace

int RemoveStaleRunFolders(const std::string& Base) {
    int BaseFd = open(Base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (BaseFd < 0) return 0;
    DIR* Listing = fdopendir(dup(BaseFd));
    std::vector<std::string> Stale;
    if (Listing) {
        const std::string Prefix = RunFolderPrefix;
        while (dirent* Entry = readdir(Listing)) {
            std::string Name = Entry->d_name;
            if (Name.size() > Prefix.size() && Name.compare(0, Prefix.size(), Prefix) == 0 &&
                IsStaleRunFolder(BaseFd, Entry->d_name))
                Stale.push_back(Name);
        }
        closedir(Listing);
    }
    close(BaseFd);
    int Removed = 0;
    for (const std::string& Name : Stale) {
        // remove_all takes symbolic links inside away without following them.
        std::error_code Failed;
        std::filesystem::remove_all(std::filesystem::path(Base) / Name, Failed);
        Removed += Failed ? 0 : 1;
    }
    return Removed;
}

TWorkDir::TWorkDir() : Path(ThisProcessFolder().MakeWorkDir()) {}

TWorkDir::~TWorkDir() {
    if (Path.empty() || Kept) return;
    std::error_code Ignored;
    std::filesystem::remove_all(Path, Ignored);
}

void TWorkDir::Keep() {
    Kept = true;
    if (!Path.empty()) ThisProcessFolder().Keep();
}

} // namespace zivor::manager
