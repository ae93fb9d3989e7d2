// What counts as a picture file on POSIX systems: a regular file or a link to
// one, and nothing else that can stand under a picture's name; and a photo
// library's walk through real folders, links and loops included (Windows has
// its own counterparts in tests/windows/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "fixtures.h"
#include "pictures/pictures.h"
#include "shell/platform.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Pattern() {
    Bytes pixels(BmpPixelBytes);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    return pixels;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Decode(const Bytes& pixels) {
    Bytes rgba(TextureImageBytes, 0xAB);
    DecodeBmpPixels(pixels.data(), pixels.size(), -1, 0, rgba.data());
    return rgba;
}

} // namespace

// Only regular files are read. Opening a pipe with no writer would block
// start-up for ever and a device never ends; a link to a picture still counts.
TEST(BmpFile, AnythingButARegularFileReadsAsMissing) {
    TempDir dir;
    const std::string picture =
        dir.Write("picture.bmp", Concat(Bytes(BmpPixelOffset, 0), Pattern()));
    const std::string fifo = dir.path() + "/fifo.bmp";
    const std::string folder = dir.path() + "/folder.bmp";
    const std::string loop = dir.path() + "/loop.bmp";
    const std::string toZero = dir.path() + "/zero.bmp";
    const std::string toPicture = dir.path() + "/link.bmp";
    const std::string socketPath = dir.path() + "/socket.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", toZero.c_str()), 0);
    ASSERT_EQ(symlink(picture.c_str(), toPicture.c_str()), 0);
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    for (const std::string& path : {fifo, folder, loop, toZero, socketPath,
                                    std::string("/dev/zero"), std::string("/dev/null")}) {
        Bytes rgba(TextureImageBytes, 0xAB);
        EXPECT_FALSE(ReadBmpFile(path.c_str(), -1, 0, rgba.data())) << path;
        EXPECT_EQ(rgba, Bytes(TextureImageBytes, 0xAB)) << path;
    }
    close(listener);
    Bytes rgba(TextureImageBytes, 0);
    ASSERT_TRUE(ReadBmpFile(toPicture.c_str(), -1, 0, rgba.data()));
    EXPECT_EQ(rgba, Decode(Pattern()));
}

namespace {

// The paths a walk offers, as the picker would see them.
struct Walked {
    std::multiset<std::string> paths;
    size_t stopAfter = 0; // 0: never stop
};

bool Collect(const char* path, void* context) {
    Walked* walked = static_cast<Walked*>(context);
    walked->paths.insert(path);
    return walked->stopAfter == 0 || walked->paths.size() < walked->stopAfter;
}

int64_t SecondsAhead(int seconds) {
    return QueryCounter() + seconds * QueryCounterFrequency();
}

} // namespace

// A library as people keep one: pictures in folders by year and event, a
// link to a folder elsewhere (followed), links back up (a loop, never
// followed), hidden folders and files (passed over), a folder of 10,000
// other files beside one picture (none of them counts, none cut the walk),
// and a chain of folders deeper than the walk goes.
TEST(LibraryWalk, ReachesEveryPictureOnceAndNothingElse) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string root = dir.path() + "/Pictures", elsewhere = dir.path() + "/elsewhere";
    auto file = [](const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "x";
    };
    std::set<std::string> pictures = {
        root + "/a.jpg",
        root + "/2019/b.PNG",
        root + "/2019/harbour/c.jpeg",
        root + "/2019/harbour/d.gif",
        root + "/many/e.bmp",
        root + "/away/f.png", // through the link to elsewhere
    };
    for (const std::string& path : pictures)
        if (path.find("/away/") == std::string::npos) file(path);
    file(elsewhere + "/f.png");
    file(root + "/notes.txt");
    file(root + "/.hidden/g.jpg");
    file(root + "/2019/._c.jpeg"); // what another system leaves beside a photo
    for (int i = 0; i < 10000; ++i)
        std::ofstream(root + "/many/" + std::to_string(i) + ".txt");
    ASSERT_EQ(symlink(elsewhere.c_str(), (root + "/away").c_str()), 0);
    ASSERT_EQ(symlink("..", (root + "/2019/up").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), (root + "/2019/harbour/loop").c_str()), 0);
    ASSERT_EQ(symlink("missing", (root + "/broken.jpg").c_str()), 0);
    // The library is level 0, deep/ level 1, deep/2 level 2 and so on.
    std::string deep = root + "/deep";
    for (int level = 2; level <= MostFolderDepth + 1; ++level) {
        deep += "/" + std::to_string(level);
        if (level == MostFolderDepth) pictures.insert(deep + "/deepest.jpg");
        file(deep + "/" + (level == MostFolderDepth ? "deepest.jpg" : "beyond.jpg"));
    }
    pictures.insert(root + "/broken.jpg"); // offered: its line says why it is left out

    Walked walked;
    EXPECT_EQ(WalkLibrary(root.c_str(), Collect, &walked, SecondsAhead(60)), WalkEnd::Whole);
    std::set<std::string> distinct(walked.paths.begin(), walked.paths.end());
    EXPECT_EQ(distinct.size(), walked.paths.size()) << "a picture offered twice: a loop followed";
    std::set<std::string> want;
    for (const std::string& path : pictures)
        if (path.find("beyond") == std::string::npos) want.insert(path);
    for (int level = 2; level < MostFolderDepth; ++level) {
        std::string path = root + "/deep";
        for (int l = 2; l <= level; ++l)
            path += "/" + std::to_string(l);
        want.insert(path + "/beyond.jpg");
    }
    EXPECT_EQ(distinct, want);
}

// The walk's own ends: a folder that is not there, the caller's stop, the time.
TEST(LibraryWalk, EndsWhenToldOrOutOfTimeAndSaysWhy) {
    TempDir dir;
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
        dir.Write(name, {1});
    Walked missing;
    errno = 0;
    EXPECT_EQ(WalkLibrary((dir.path() + "/none").c_str(), Collect, &missing, SecondsAhead(60)),
              WalkEnd::Unreadable);
    EXPECT_EQ(errno, ENOENT);
    Walked aFile;
    EXPECT_EQ(WalkLibrary((dir.path() + "/1.jpg").c_str(), Collect, &aFile, SecondsAhead(60)),
              WalkEnd::Unreadable);
    EXPECT_EQ(errno, ENOTDIR);

    Walked two;
    two.stopAfter = 2;
    EXPECT_EQ(WalkLibrary(dir.path().c_str(), Collect, &two, SecondsAhead(60)), WalkEnd::Stopped);
    EXPECT_EQ(two.paths.size(), 2u);

    Walked late;
    EXPECT_EQ(WalkLibrary(dir.path().c_str(), Collect, &late, QueryCounter() - 1),
              WalkEnd::TooLong);
    EXPECT_TRUE(late.paths.empty());
}
