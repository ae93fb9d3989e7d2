#include "fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "animation/animation.h"

TempDir::TempDir() {
    char pattern[] = "/tmp/ondrel-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::string file = path_ + "/" + name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

int DrawsTaken(uint32_t seed, const std::function<void()>& call, int horizon) {
    SeedRandom(seed);
    call();
    int after[4];
    for (int& d : after)
        d = RandomDraw();
    SeedRandom(seed);
    std::vector<int> sequence(size_t(horizon) + 4);
    for (int& d : sequence)
        d = RandomDraw();
    for (size_t n = 0; n + 4 <= sequence.size(); n++)
        if (std::equal(after, after + 4, sequence.begin() + long(n))) return int(n);
    return -1;
}
