#include "manager/WorkDir.h"

#include <stdlib.h>

#include <filesystem>
#include <vector>

namespace zivor::manager {

TWorkDir::TWorkDir() {
    std::error_code Error;
    std::filesystem::path Base = std::filesystem::temp_directory_path(Error);
    if (Error) Base = "/tmp";
    std::string Template = (Base / "zivor-manager-XXXXXX").string();
    std::vector<char> Buffer(Template.begin(), Template.end());
    Buffer.push_back('\0');
    if (mkdtemp(Buffer.data())) Path = Buffer.data();
}

TWorkDir::~TWorkDir() {
    if (Path.empty() || Kept) return;
    std::error_code Ignored;
    std::filesystem::remove_all(Path, Ignored);
}

} // namespace zivor::manager
