// libFuzzer target for the BMP decoder and the file reader: every input is a
// whole file, decoded from memory and read back from disk, and both images must
// match a plain reading of the format written here apart from the decoder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "resources/resources.h"

namespace {

constexpr long HeaderBytes = 54;
constexpr int Side = 128;

struct Rule {
    int alphaValue;
    int threshold;
};
// The three loads of the program: font, first and second picture.
constexpr Rule ProgramRules[] = {{-1, 0}, {250, 10}, {250, 0}};

// Byte i of the file as the format reads it: -1 past the end.
int FileByte(const uint8_t* data, size_t size, size_t i) {
    return i < size ? data[i] : -1;
}

// Stored row k lands in image row 127 - k; blue, green, red in the file.
void Reference(const uint8_t* data, size_t size, Rule rule, unsigned char* rgba) {
    for (int k = 0; k < Side; ++k) {
        for (int j = 0; j < Side; ++j) {
            size_t at = size_t(HeaderBytes) + (size_t(k) * Side + size_t(j)) * 3;
            int b = FileByte(data, size, at);
            int g = FileByte(data, size, at + 1);
            int r = FileByte(data, size, at + 2);
            int a;
            if (rule.alphaValue < 0)
                a = (r + g + b) / 3;
            else if (r >= rule.threshold || g >= rule.threshold || b >= rule.threshold)
                a = rule.alphaValue;
            else
                a = 0;
            unsigned char* out = rgba + (size_t(Side - 1 - k) * Side + size_t(j)) * 4;
            out[0] = static_cast<unsigned char>(r & 0xFF);
            out[1] = static_cast<unsigned char>(g & 0xFF);
            out[2] = static_cast<unsigned char>(b & 0xFF);
            out[3] = static_cast<unsigned char>(a & 0xFF);
        }
    }
}

int32_t Int32At(const uint8_t* data) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | data[i];
    int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

// The first differing byte, for the report.
void Check(const char* what, Rule rule, const unsigned char* got, const unsigned char* want) {
    if (std::memcmp(got, want, TextureImageBytes) == 0) return;
    size_t i = 0;
    while (got[i] == want[i])
        ++i;
    std::fprintf(stderr,
                 "%s, alpha value %d, threshold %d: byte %zu (row %zu, column %zu) is %d, not %d\n",
                 what, rule.alphaValue, rule.threshold, i, i / 512, i % 512 / 4, got[i], want[i]);
    std::abort();
}

std::string FilePath() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/bmp_fuzz." +
           std::to_string(getpid()) + ".bmp";
}

unsigned char Want[TextureImageBytes];
unsigned char Got[TextureImageBytes];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header is never read by the decoder, so its unused fields choose one
    // more rule beside the program's three, any signed values included.
    Rule rules[4] = {ProgramRules[0], ProgramRules[1], ProgramRules[2], {0, 0}};
    int ruleCount = 3;
    if (size >= 14) rules[ruleCount++] = {Int32At(data + 6), Int32At(data + 10)};

    const uint8_t* pixels = size > size_t(HeaderBytes) ? data + HeaderBytes : data;
    size_t length = size > size_t(HeaderBytes) ? size - size_t(HeaderBytes) : 0;
    for (int i = 0; i < ruleCount; ++i) {
        Reference(data, size, rules[i], Want);
        std::memset(Got, 0xAB, sizeof Got);
        DecodeBmpPixels(pixels, length, rules[i].alphaValue, rules[i].threshold, Got);
        Check("decoded from memory", rules[i], Got, Want);
    }

    static const std::string path = FilePath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    Rule rule = rules[ruleCount - 1];
    Reference(data, size, rule, Want);
    std::memset(Got, 0xAB, sizeof Got);
    if (!ReadBmpFile(path.c_str(), rule.alphaValue, rule.threshold, Got)) {
        std::fprintf(stderr, "%s: a regular file read as missing\n", path.c_str());
        std::abort();
    }
    Check("read from the file", rule, Got, Want);
    std::remove(path.c_str());
    return 0;
}
