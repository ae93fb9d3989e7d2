// The real program with a broken or hostile file under one picture's name and
// the two other pictures intact: it must start, draw and quit as usual. Only
// the working directory is looked in: the binary runs from a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "e2e.h"

namespace fs = std::filesystem;

namespace {

const char* const PictureNames[] = {"font.bmp", "morvash128.bmp", "tiskcolor128.bmp"};
constexpr size_t PictureBytes = 49206;

void WriteBytes(const fs::path& path, size_t size, char byte) {
    std::ofstream(path, std::ios::binary) << std::string(size, byte);
}

// Makes the hostile file; false when it could not.
struct Kind {
    const char* name;
    bool (*make)(const fs::path& path);
};
const Kind Kinds[] = {
    {"Missing", [](const fs::path&) { return true; }},
    {"Empty", [](const fs::path& p) { return WriteBytes(p, 0, 0), true; }},
    {"OneByte", [](const fs::path& p) { return WriteBytes(p, 1, 'B'), true; }},
    {"HeaderOnly",
     [](const fs::path& p) {
         return fs::copy_file(fs::path(ONDREL_ASSETS) / "font.bmp", p) &&
                (fs::resize_file(p, 54), true);
     }},
    {"OneByteShort",
     [](const fs::path& p) {
         return fs::copy_file(fs::path(ONDREL_ASSETS) / "morvash128.bmp", p) &&
                (fs::resize_file(p, PictureBytes - 1), true);
     }},
    {"OneMegabyte", [](const fs::path& p) { return WriteBytes(p, 1 << 20, '\x5A'), true; }},
    {"Directory", [](const fs::path& p) { return fs::create_directory(p); }},
    // Opening a pipe for reading waits for a writer: none ever comes.
    {"NamedPipe", [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; }},
    {"SymlinkLoop", [](const fs::path& p) { return symlink(p.c_str(), p.c_str()) == 0; }},
    {"LinkToZeroDevice", [](const fs::path& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
    {"Unreadable",
     [](const fs::path& p) {
         return fs::copy_file(fs::path(ONDREL_ASSETS) / "morvash128.bmp", p) &&
                chmod(p.c_str(), 0) == 0;
     }},
};

struct Case {
    const char* picture;
    Kind kind;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.picture << " " << c.kind.name;
}

// Sanitizer builds try every kind under one name only: the three names are read
// by the same code, already checked there by the unit tests and the fuzz target,
// and each run takes seconds.
#ifdef ONDREL_SANITIZED
constexpr size_t NamesTried = 1;
#else
constexpr size_t NamesTried = 3;
#endif

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (size_t name = 0; name < NamesTried; ++name)
        for (const Kind& kind : Kinds)
            cases.push_back({PictureNames[name], kind});
    return cases;
}

// A copy of the binary in a folder of its own: no pictures beside it, no
// share folder above it, so the working directory is the only place to look.
class BinaryCopy {
  public:
    BinaryCopy() {
        folder_ = MakeTempFolder("ondrel-binary-");
        fs::create_directory(folder_ / "bin");
        path_ = folder_ / "bin" / "ondrel";
        fs::copy_file(ONDREL_BINARY, path_);
    }
    ~BinaryCopy() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string path() const { return path_.string(); }

  private:
    fs::path folder_, path_;
};

class HostileFile : public testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() {
        binary_ = new BinaryCopy;
        std::string size;
        RunCommand("xdotool getdisplaygeometry", &size);
        std::istringstream(size) >> screenWidth_ >> screenHeight_;
    }
    static void TearDownTestSuite() { delete binary_; }
    static BinaryCopy* binary_;
    static int screenWidth_, screenHeight_;
};
BinaryCopy* HostileFile::binary_ = nullptr;
int HostileFile::screenWidth_ = 0;
int HostileFile::screenHeight_ = 0;

} // namespace

TEST_P(HostileFile, StartsDrawsAndQuits) {
    const Case& c = GetParam();
    const bool unreadable = std::string(c.kind.name) == "Unreadable";
    // Root reads every file, whatever its mode: the program runs without
    // root's capabilities then (CI runs as root), so the file is as
    // unreadable to it as to anyone else.
    std::vector<std::string> wrapper;
    if (unreadable && geteuid() == 0)
        wrapper = {"setpriv", "--bounding-set=-all", "--inh-caps=-all"};

    bool made = false;
    Program program(
        binary_->path(),
        [&](const std::string& folder) {
            for (const char* name : PictureNames)
                if (std::string(name) != c.picture)
                    fs::copy_file(fs::path(ONDREL_ASSETS) / name, fs::path(folder) / name);
            made = c.kind.make(fs::path(folder) / c.picture);
        },
        wrapper);
    ASSERT_TRUE(made);
    if (unreadable) {
        std::string command;
        for (const std::string& word : wrapper)
            command += word + " ";
        EXPECT_NE(RunCommand(command + "cat " + program.folder() + "/" + c.picture + " >/dev/null"),
                  0)
            << "the program can read the file";
    }

    ASSERT_TRUE(program.WaitForWindow()) << "no window";
    ASSERT_TRUE(program.WaitForSize(screenWidth_, screenHeight_)) << "not full screen";
    // Escape only starts a fade that the frames carry on: the program quits
    // from within its frame after at least 18 of them (0.9 of fade at 0.5 per
    // second, at most 0.1 s a frame), each but the last then swapped. An exit
    // thus shows that it drew.
    program.Key("Escape");
    int status = -1;
    ASSERT_TRUE(program.WaitExit(60, &status)) << "still running after Escape";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(program.Output(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryPicture, HostileFile, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string picture = info.param.picture;
                             return picture.substr(0, picture.find('.')) + "_" +
                                    info.param.kind.name;
                         });
