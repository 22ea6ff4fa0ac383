// The Windows half of the file layer: wide-character opening, the replacing write with the
// console's stop events held back, the program's own path and folder creation.

#include "platform/Files.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/NativeFiles.h"
#include "platform/windows/Wide.h"

namespace zivor {

std::FILE* native::OpenForReading(const std::string& Path) {
    return _wfopen(native::Widen(Path).c_str(), L"rb");
}

bool PathExists(const std::string& Path) {
    return GetFileAttributesW(native::Widen(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsRegularFile(const std::string& Path) {
    DWORD Attributes = GetFileAttributesW(native::Widen(Path).c_str());
    return Attributes != INVALID_FILE_ATTRIBUTES && !(Attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(Attributes & FILE_ATTRIBUTE_DEVICE);
}

namespace {

// The lock a file write holds and the console's stop handler waits for. Ctrl+C, Ctrl+Break and
// closing the console end the process from a thread of their own; the handler takes the lock
// first, so a file being written is finished, and keeps it, so no other write starts.
class TStopEventsGate {
public:
    TStopEventsGate() {
        InitializeCriticalSection(&Lock);
        SetConsoleCtrlHandler(OnStop, TRUE);
    }
    TStopEventsGate(const TStopEventsGate&) = delete;
    TStopEventsGate& operator=(const TStopEventsGate&) = delete;
    // The process's gate, set up at the first write.
    static TStopEventsGate& Get() {
        static TStopEventsGate Gate;
        return Gate;
    }
    void Enter() { EnterCriticalSection(&Lock); }
    void Leave() { LeaveCriticalSection(&Lock); }

private:
    // Waits for the write in progress, then lets the default handler end the process.
    static BOOL WINAPI OnStop(DWORD) {
        Get().Enter();
        return FALSE;
    }
    CRITICAL_SECTION Lock;
};

// Holds back the console's stop events while it lives.
class TStopEventsHeld {
public:
    TStopEventsHeld() { TStopEventsGate::Get().Enter(); }
    ~TStopEventsHeld() { TStopEventsGate::Get().Leave(); }
    TStopEventsHeld(const TStopEventsHeld&) = delete;
    TStopEventsHeld& operator=(const TStopEventsHeld&) = delete;
};

// Writes all of Bytes to the file; false on any failure.
bool WriteAll(HANDLE File, const std::string& Bytes) {
    size_t Done = 0;
    while (Done < Bytes.size()) {
        DWORD Part = static_cast<DWORD>(std::min<size_t>(Bytes.size() - Done, 1u << 20));
        DWORD Wrote = 0;
        if (!WriteFile(File, Bytes.data() + Done, Part, &Wrote, nullptr) || Wrote == 0)
            return false;
        Done += Wrote;
    }
    return true;
}

// Moves Temporary over Target in one step. A reader that has the target open without sharing
// its deletion blocks the replacement for a moment, so that is tried again for a short while.
bool ReplaceWith(const std::wstring& Temporary, const std::wstring& Target) {
    constexpr DWORD Flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    for (int Attempt = 0; Attempt < 50; ++Attempt) {
        if (MoveFileExW(Temporary.c_str(), Target.c_str(), Flags)) return true;
        DWORD Error = GetLastError();
        if (Error != ERROR_ACCESS_DENIED && Error != ERROR_SHARING_VIOLATION) return false;
        Sleep(2);
    }
    return false;
}

} // namespace

bool WriteWholeFile(const std::string& Path, const std::string& Bytes) {
    // The new contents go to a temporary file beside the target, which then replaces it in one
    // step: a reader, a concurrent engine or a kill at any moment sees the old file or the new
    // one, never a part.
    TStopEventsHeld Held;
    std::wstring Target = native::Widen(Path);
    std::wstring Temporary = Target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    // A file of that name was left by a killed earlier process that had this process's id:
    // nobody writes it now, so it is simply overwritten.
    HANDLE File = CreateFileW(Temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE) return false;
    bool Ok = WriteAll(File, Bytes);
    Ok = CloseHandle(File) && Ok;
    Ok = Ok && ReplaceWith(Temporary, Target);
    if (!Ok) DeleteFileW(Temporary.c_str());
    return Ok;
}

std::string ExecutablePath() {
    // The path may be longer than MAX_PATH; the buffer grows until the whole path fits.
    std::wstring Buffer(MAX_PATH, L'\0');
    while (Buffer.size() <= 32768) {
        DWORD Length =
            GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
        if (Length == 0) return {};
        if (Length < Buffer.size()) {
            Buffer.resize(Length);
            return native::Narrow(Buffer);
        }
        Buffer.resize(Buffer.size() * 2);
    }
    return {};
}

bool CreateFolders(const std::string& Path) {
    std::error_code Failed;
    std::filesystem::path Folder(native::Widen(Path));
    std::filesystem::create_directories(Folder, Failed);
    return std::filesystem::is_directory(Folder, Failed);
}

} // namespace zivor
