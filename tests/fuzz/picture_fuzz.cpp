// libFuzzer target for the picture loader: every input is a whole file, decoded
// from memory and read back from disk at a small texture side. It must never
// crash, hang or read out of bounds, and both ways must give the same verdict.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "pictures/pictures.h"

namespace {

constexpr int Side = 32; // small, so each input is quick; the code is the same at 1024
constexpr size_t ImageBytes = size_t(Side) * Side * 4;

std::string FilePath() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/picture_fuzz." +
           std::to_string(getpid());
}

unsigned char FromMemory[ImageBytes];
unsigned char FromFile[ImageBytes];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::memset(FromMemory, 0xAB, sizeof FromMemory);
    const char* memoryReason = DecodePicture(data, size, Side, FromMemory);
    std::string memory = memoryReason ? memoryReason : "";

    static const std::string path = FilePath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    std::memset(FromFile, 0xAB, sizeof FromFile);
    const char* fileReason = ReadPictureFile(path.c_str(), Side, FromFile);
    std::string fromFile = fileReason ? fileReason : "";
    std::remove(path.c_str());
    if (memory != fromFile) {
        std::fprintf(stderr, "from memory: \"%s\"; from the file: \"%s\"\n", memory.c_str(),
                     fromFile.c_str());
        std::abort();
    }
    // Read from memory or from the file, a picture must come out the same.
    if (!memoryReason && std::memcmp(FromMemory, FromFile, sizeof FromMemory) != 0) {
        std::fprintf(stderr, "the picture from memory differs from the file's\n");
        std::abort();
    }
    return 0;
}
