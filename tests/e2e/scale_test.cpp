// The screen's scale on a 4K screen: the real program on an X server of its
// own, 3840 x 2160, with the session's Xft.dpi loaded by xrdb as a desktop
// loads it. The help page's text grows by the whole scale (96 dpi: 1; 144 and
// 192: 2) and the F key's window with it. One start of the program per dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e.h"

namespace {

constexpr int ScreenWidth = 3840, ScreenHeight = 2160;

// The white pixels' bounds in the screen's top left quarter: the help page's.
// With the stars off and the sheet plain orange (textures off), nothing else
// is white once the caption and the keys' messages have gone.
struct Extent {
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Extent HelpPage(const Screen& s) {
    Extent e;
    for (int y = 0; y < s.height * 2 / 3; y++)
        for (int x = 0; x < s.width / 3; x++) {
            const uint8_t* p = s.At(x, y);
            if (std::min({p[0], p[1], p[2]}) < 160) continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
        }
    return e;
}

struct Case {
    int dpi, scale;
};

class ScreenScaleTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display) oldDisplay_ = display;
        std::string screen =
            std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24";
        std::string own;
        server_ = StartXServer(screen, {"-noreset"}, &own);
        ASSERT_GT(server_, 0) << "Xvfb did not start";
        // The program, xdotool, xwd and xrdb all take this server.
        setenv("DISPLAY", own.c_str(), 1);
    }

    void TearDown() override {
        if (oldDisplay_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", oldDisplay_.c_str(), 1);
        Stop(server_);
    }

    std::string oldDisplay_;
    pid_t server_ = -1;
};

} // namespace

// The help page full screen, then the F key's window. The page's ink at scale
// s: the title's "O" from 22 s, the dashes' line to 499 s (its last dash at pen
// 30 + 58 x 8 a scale); from the title's top, 26 s above its foot at 9 % of the
// height (194), down to 6 s above the last line's foot (647 at scale 1, 1101
// at 2: steps of 17 s below the title). At 96 dpi these are the page's own
// sizes; a scale of 1.5 or a missed one would miss them all.
TEST_P(ScreenScaleTest, HelpPageAndWindowedSizeFollowXftDpi) {
    ASSERT_EQ(RunCommand("command -v xrdb"), 0) << "scripts/test installs x11-xserver-utils";
    const Case c = GetParam();
    const int s = c.scale, lastFoot = s == 1 ? 647 : 1101;
    ASSERT_EQ(RunCommand("echo 'Xft.dpi: " + std::to_string(c.dpi) + "' | xrdb -nocpp -load -"), 0);
    auto started = std::chrono::steady_clock::now();
    Program program;
    int width = 0;
    ASSERT_TRUE(program.WaitForFullScreen(&width));
    ASSERT_EQ(width, ScreenWidth);
    for (const char* key : {"u", "t", "question"}) // no stars, a plain sheet, the page
        program.Key(key);
    // Past the caption (6 s from the start) and the keys' messages (3 s),
    // which stand where the page does.
    std::this_thread::sleep_until(
        std::max(started + std::chrono::seconds(7),
                 std::chrono::steady_clock::now() + std::chrono::milliseconds(3200)));
    Extent help;
    EXPECT_TRUE(WaitUntil(
        [&] {
            Screen screen = program.Grab();
            help = screen.width > 0 ? HelpPage(screen) : Extent();
            return help.height() > 400 * s && help.left >= 15 * s;
        },
        60))
        << "no help page alone: white from " << help.left << ", " << help.top << " to "
        << help.right << ", " << help.bottom;
    EXPECT_NEAR(help.left, 22 * s, 2);
    EXPECT_NEAR(help.right, 499 * s, 3);
    EXPECT_NEAR(help.top, 194 - 26 * s, 2);
    EXPECT_NEAR(help.bottom, lastFoot - 6 * s, 3);

    program.Key("f");
    EXPECT_TRUE(program.WaitForSize(512 * s, 512 * s)) << "the windowed size at scale " << s;
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScreenScaleTest,
                         ::testing::Values(Case{96, 1}, Case{144, 2}, Case{192, 2}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::to_string(info.param.dpi) + "dpi";
                         });
