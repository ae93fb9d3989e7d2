#include "fixtures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "animation/animation.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
    // A fresh name in the system's temporary folder (/tmp on Linux, the
    // user's Temp folder on Windows): creating it tells whether it was free.
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        snprintf(name, sizeof name, "ondrel-test-%08x", unsigned(random()));
        std::error_code failed;
        if (fs::create_directory(base / name, failed)) {
            path_ = (base / name).u8string();
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(fs::u8path(path_), ignored);
}

// Paths are UTF-8 here as in the program; u8path makes them wide on Windows.
std::string TempDir::Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::string file = path_ + "/" + name;
    std::ofstream out(fs::u8path(file), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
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
