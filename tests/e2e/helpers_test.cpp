// The e2e helpers themselves, where a fault would mislead every test that
// uses them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "e2e.h"

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

} // namespace

// As root an empty folder name would put the test's files into "/".
TEST(TestFolder, NoFolderStopsTheTestBeforeAnythingIsWritten) {
    ScopedEnv tmp("TMPDIR", "/nonexistent/ondrel-test");
    EXPECT_THROW(MakeTempFolder("ondrel-e2e-"), std::runtime_error);
    bool prepared = false;
    EXPECT_THROW(Program(ONDREL_BINARY, [&](const std::string&) { prepared = true; }),
                 std::runtime_error);
    EXPECT_FALSE(prepared);
}
