// The screen's scale on a 4K screen: the real program on an X server of its
// own, 3840 x 2160, with the session's Xft.dpi loaded by xrdb as a desktop
// loads it. The help page's text grows by the whole scale (96 dpi: 1; 144 and
// 192: 2) and the F key's window with it.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e.h"

namespace {

constexpr int ScreenWidth = 3840, ScreenHeight = 2160;

// The lit pixels' bounds inside a box of the screen.
struct Extent {
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Below the top line's messages (at most 50 pixels at scale 2), above the
// caption's lowest place (80 % of the height, less its 160 pixels at scale 2),
// left of the sheet: only the help page's text is lit there with the stars off.
constexpr int BoxX0 = 0, BoxY0 = 110, BoxX1 = 1250, BoxY1 = 1350;

Extent HelpText(const Screen& s) {
    Extent e;
    for (int y = BoxY0; y < BoxY1; y++)
        for (int x = BoxX0; x < BoxX1; x++)
            if (s.Lit(x, y)) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

class ScreenScaleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display) oldDisplay_ = display;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server_ = fork();
        if (server_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            std::string screen =
                std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                   "-screen", "0", screen.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The whole line: Xvfb ends itself when the pipe closes before its newline.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        // The program, xdotool, xwd and xrdb all take this server.
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    void TearDown() override {
        if (oldDisplay_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", oldDisplay_.c_str(), 1);
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }

    std::string oldDisplay_;
    pid_t server_ = -1;
};

} // namespace

TEST_F(ScreenScaleTest, HelpPageAndWindowedSizeFollowXftDpi) {
    ASSERT_EQ(RunCommand("command -v xrdb"), 0) << "scripts/test installs x11-xserver-utils";
    struct Run {
        int dpi, scale;
        Extent help;
    } runs[] = {{96, 1, {}}, {144, 2, {}}, {192, 2, {}}};
    for (Run& run : runs) {
        SCOPED_TRACE(std::to_string(run.dpi) + " dpi");
        ASSERT_EQ(
            RunCommand("echo 'Xft.dpi: " + std::to_string(run.dpi) + "' | xrdb -nocpp -load -"), 0);
        Program program;
        int width = 0, height = 0;
        ASSERT_TRUE(program.WaitForFullScreen(&width, &height));
        ASSERT_EQ(width, ScreenWidth);
        program.Key("u"); // no stars: only text is lit beside the sheet
        program.Key("question");
        // The help page's 27 lines stand there at once, with the title.
        ASSERT_TRUE(WaitUntil(
            [&] {
                Screen s = program.Grab();
                run.help = s.width > 0 ? HelpText(s) : Extent();
                return run.help.height() > 400;
            },
            30))
            << "no help page";
        if (std::getenv("ONDREL_SCREENSHOTS"))
            program.Grab().SavePng("scale-" + std::to_string(run.dpi) + ".png");

        // The title at 20 pixels a scale from the left edge; the longest line
        // (55 characters, pens 8.1 apart at size 18) ends near 476 a scale.
        EXPECT_NEAR(run.help.left, 20 * run.scale, 2 * run.scale);
        EXPECT_NEAR(run.help.right, 476 * run.scale, 6 * run.scale);

        int side = 512 * run.scale;
        program.Key("f");
        EXPECT_TRUE(program.WaitForSize(side, side)) << "the windowed size at scale " << run.scale;
        program.Key("Escape");
        int status = -1;
        EXPECT_TRUE(program.WaitExit(30, &status));
    }
    // One scale, one picture: 144 and 192 dpi draw the same text.
    EXPECT_EQ(runs[1].help.left, runs[2].help.left);
    EXPECT_EQ(runs[1].help.right, runs[2].help.right);
    EXPECT_EQ(runs[1].help.top, runs[2].help.top);
    EXPECT_EQ(runs[1].help.bottom, runs[2].help.bottom);
    // Twice the glyphs and twice the steps between the lines; the title stays
    // at its share of the height, so the block grows downwards.
    double across = double(runs[2].help.width()) / runs[0].help.width();
    double down = double(runs[2].help.height()) / runs[0].help.height();
    EXPECT_NEAR(across, 2.0, 0.03);
    EXPECT_NEAR(down, 2.0, 0.03);
    EXPECT_LT(runs[2].help.top, runs[0].help.top) << "the title's taller glyphs reach higher";
}
