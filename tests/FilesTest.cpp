// The file layer's own work: lines read through its buffer whatever falls on a buffer edge,
// the scan limit, folder creation, telling files from the rest and joined paths.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

// Fixture: a scratch working directory.
class FilesTest : public ::testing::Test {
protected:
    test::TScratchDir Scratch;

    // Every line of the file Name, each cut to KeepBytes.
    static std::vector<std::string> Lines(const std::string& Name, size_t KeepBytes = 1 << 20) {
        TTextReader Reader;
        std::vector<std::string> Got;
        if (!Reader.Open(Name)) return {"<not opened>"};
        for (std::string Line; Reader.ReadLine(Line, KeepBytes);) Got.push_back(Line);
        return Got;
    }
};

TEST_F(FilesTest, LineEndsOnEitherSideOfABufferEdgeReadAlike) {
    // The reader fills its buffer 4 KiB at a time: put CR, LF or the pair on every byte near
    // the edges of the first two fills.
    for (size_t Cut : {4094u, 4095u, 4096u, 4097u, 8191u, 8192u}) {
        for (const std::string End : {"\r\n", "\n"}) {
            std::string First(Cut, 'a');
            test::WriteFile("lines", First + End + "second" + End + "third");
            EXPECT_EQ(Lines("lines"), (std::vector<std::string>{First, "second", "third"}))
                << Cut << " " << End.size();
        }
    }
    // A lone CR is part of the line, wherever it falls.
    test::WriteFile("lines", std::string(4095, 'b') + "\rc\n");
    EXPECT_EQ(Lines("lines"), (std::vector<std::string>{std::string(4095, 'b') + "\rc"}));
    EXPECT_EQ(Lines("lines", 3), (std::vector<std::string>{"bbb"}));
}

TEST_F(FilesTest, TheScanLimitEndsTheFileAndEmptyOrMissingFilesHaveNoLines) {
    test::WriteFile("huge", std::string(TTextReader::ScanLimit, 'x') + "\nafter\n");
    std::vector<std::string> Got = Lines("huge", 4);
    EXPECT_EQ(Got, (std::vector<std::string>{"xxxx"}));
    test::WriteFile("empty", "");
    EXPECT_TRUE(Lines("empty").empty());
    EXPECT_EQ(Lines("missing"), (std::vector<std::string>{"<not opened>"}));
}

TEST_F(FilesTest, FoldersAreCreatedWithEveryParentUnlessAFileIsInTheWay) {
    EXPECT_TRUE(CreateFolders("a/b/c"));
    EXPECT_TRUE(PathExists("a/b/c"));
    EXPECT_TRUE(CreateFolders("a/b/c")); // already there
    test::WriteFile("file", "x");
    EXPECT_FALSE(CreateFolders("file"));
    EXPECT_FALSE(CreateFolders("file/below"));
}

TEST_F(FilesTest, OnlyFilesAndLinksToFilesAreRegularFiles) {
    test::WriteFile("file", "x");
    ASSERT_TRUE(CreateFolders("folder"));
    std::filesystem::create_symlink("file", "link");
    std::filesystem::create_symlink("folder", "folder-link");
    std::filesystem::create_symlink("missing", "dangling");
    for (const char* Name : {"file", "link"}) EXPECT_TRUE(IsRegularFile(Name)) << Name;
    for (const char* Name : {"folder", "folder-link", "dangling", "missing"})
        EXPECT_FALSE(IsRegularFile(Name)) << Name;
}

TEST_F(FilesTest, JoinedPathsHaveOneSeparator) {
    const struct {
        const char* Folder;
        const char* Name;
        const char* Joined;
    } Cases[] = {{"dir", "f", "dir/f"},
                 {"dir/", "f", "dir/f"},
                 {"C:\\games\\", "f", "C:\\games\\f"},
                 {"", "f", "f"},
                 {"/", "f", "/f"}};
    for (const auto& Case : Cases)
        EXPECT_EQ(JoinPath(Case.Folder, Case.Name), Case.Joined) << Case.Folder;
}

} // namespace
} // namespace zivor
