// Where the pictures are looked for, the executable's folder the lookup
// starts from, and the command line's own options.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "resources/resources.h"
#include "shell/shell.h"

namespace {

const std::string Data = DataFolderFromExecutable;

// The order is the contract: a file in the working directory always wins.
TEST(PictureCandidate, WorkingDirectoryThenExecutableFolderThenDataFolder) {
    struct Case {
        const char* exeFolder;
        int index;
        const char* expected; // null: no such candidate
    };
    const std::string inData = "/opt/o/bin/" + Data + "/font.bmp";
    const Case cases[] = {
        {"/opt/o/bin", 0, "font.bmp"},
        {"/opt/o/bin", 1, "/opt/o/bin/font.bmp"},
        {"/opt/o/bin", 2, inData.c_str()},
        {"/opt/o/bin", 3, nullptr},
        {"/opt/o/bin", -1, nullptr},
        // Without an executable folder only the working directory is tried.
        {nullptr, 0, "font.bmp"},
        {nullptr, 1, nullptr},
        {nullptr, 2, nullptr},
        {"", 1, nullptr},
    };
    for (const Case& c : cases) {
        char path[PicturePathCapacity] = "untouched";
        bool made = PictureCandidate(c.index, c.exeFolder, "font.bmp", path, sizeof path);
        SCOPED_TRACE(std::string(c.exeFolder ? c.exeFolder : "(none)") + " #" +
                     std::to_string(c.index));
        EXPECT_EQ(made, c.expected != nullptr);
        if (c.expected) {
            EXPECT_STREQ(path, c.expected);
        }
    }
    EXPECT_EQ(PictureCandidateCount, 3);
}

// A path cut short could name another file, so it is not offered at all.
TEST(PictureCandidate, APathThatDoesNotFitIsNotOffered) {
    const std::string folder = "/a/b";
    const size_t whole = (folder + "/font.bmp").size() + 1;
    char path[64];
    EXPECT_TRUE(PictureCandidate(1, folder.c_str(), "font.bmp", path, whole));
    EXPECT_FALSE(PictureCandidate(1, folder.c_str(), "font.bmp", path, whole - 1));
    EXPECT_FALSE(PictureCandidate(0, nullptr, "font.bmp", path, 8));
    EXPECT_TRUE(PictureCandidate(0, nullptr, "font.bmp", path, 9));
}

TEST(ExecutableFolder, IsTheFolderOfTheRunningBinary) {
    char folder[PicturePathCapacity];
    ASSERT_TRUE(ExecutableFolder(folder, sizeof folder));
    // The same folder, not the same string: the build may name it through a
    // symbolic link, which the running binary's path has resolved. Both are
    // UTF-8, which a plain char path is not on Windows.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::u8path(folder),
                                            std::filesystem::u8path(UNIT_TESTS_FOLDER)))
        << folder << " is not " << UNIT_TESTS_FOLDER;
    // Too small a buffer gives no folder rather than a cut one.
    char small[8];
    EXPECT_FALSE(ExecutableFolder(small, sizeof small));
    EXPECT_FALSE(ExecutableFolder(folder, 0));
}

TEST(OwnOptionText, OnlyExactOptionsAreAnsweredAndTheFirstWins) {
    const std::string version = std::string("ondrel ") + ONDREL_VERSION + "\n";
    struct Case {
        std::vector<const char*> arguments;
        const char* expected; // "version", "help" or null for GLUT's
    };
    const Case cases[] = {
        {{"ondrel"}, nullptr},
        {{"ondrel", "-display", ":1"}, nullptr},
        {{"ondrel", "--versions"}, nullptr},
        {{"ondrel", "-help"}, nullptr},
        {{"ondrel", "--version"}, "version"},
        {{"ondrel", "--help"}, "help"},
        {{"ondrel", "-display", ":1", "--help"}, "help"},
        {{"ondrel", "--version", "--help"}, "version"},
        {{"ondrel", "--help", "--version"}, "help"},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const char* word : c.arguments)
            argv.push_back(const_cast<char*>(word));
        argv.push_back(nullptr);
        const char* text = OwnOptionText(int(c.arguments.size()), argv.data());
        SCOPED_TRACE(c.arguments.back());
        if (!c.expected) {
            EXPECT_EQ(text, nullptr);
        } else if (strcmp(c.expected, "version") == 0) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text, version);
        } else {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::string(text).rfind("Usage: ondrel", 0), 0u);
            EXPECT_NE(std::string(text).find(Data), std::string::npos);
        }
    }
}

} // namespace
