// What counts as a picture file on POSIX systems: a regular file or a link to
// one, and nothing else that can stand under a picture's name (Windows has its
// own counterpart in tests/windows/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "fixtures.h"
#include "resources/resources.h"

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
