// Small helpers shared by the tests: byte files in a temporary folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A fresh folder in the temporary folder, removed with its contents when the
// object goes. Its path is UTF-8.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const;

  private:
    std::string path_;
};

std::vector<unsigned char> ReadFileBytes(const std::string& path);

// How many numbers `call` draws from the random generator: the four draws
// after it are looked up in the sequence replayed from the same seed.
// -1 when they are not within the first `horizon` draws.
int DrawsTaken(uint32_t seed, const std::function<void()>& call, int horizon = 40000);
