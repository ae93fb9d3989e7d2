// The program inside another program's window, as a screensaver's host runs
// it: a plain Xlib window made here is the host. The root window is watched
// from before the start, so a window of the program's own that showed on the
// screen for any instant would be seen.
#include <algorithm>
#include <cctype> // tolower
#include <csignal>
#include <cstdio>
#include <cstdlib> // setenv, mkstemp
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h> // close, unlink

#include "e2e.h"
#include "host_window.h"

namespace {

constexpr int HostX = 100, HostY = 80, HostWidth = 400, HostHeight = 300;

// The picture fills the host: lit pixels in each quarter of it, none beyond it.
void ExpectPictureFills(const Screen& s, int width, int height) {
    ASSERT_GE(s.width, HostX + width + 20);
    for (int qx = 0; qx < 2; qx++)
        for (int qy = 0; qy < 2; qy++) {
            int x0 = HostX + qx * width / 2, y0 = HostY + qy * height / 2;
            EXPECT_GT(s.CountLit(x0, y0, x0 + width / 2, y0 + height / 2), 20)
                << "quarter " << qx << "," << qy << " of " << width << "x" << height;
        }
    EXPECT_EQ(s.CountLit(HostX + width, HostY, HostX + width + 20, HostY + height), 0);
    EXPECT_EQ(s.CountLit(HostX, HostY + height, HostX + width, HostY + height + 20), 0);
}

bool PictureFills(const Program& program, int width, int height) {
    Screen s = program.Grab();
    return s.width > 0 && s.CountLit(HostX, HostY, HostX + width / 2, HostY + height / 2) > 20 &&
           s.CountLit(HostX + width / 2, HostY + height / 2, HostX + width, HostY + height) > 20;
}

void Key(const std::string& keysym) {
    // Without a window manager the focus follows the pointer.
    RunCommand("xdotool mousemove " + std::to_string(HostX + HostWidth / 2) + " " +
               std::to_string(HostY + HostHeight / 2));
    RunCommand("xdotool key " + keysym);
}

// Standard error and the exit status of a command run on the test X server,
// its standard output dropped.
int RunForErrors(const std::string& command, std::string* errors) {
    return RunCommand("(timeout 60 " + command + " 2>&1 >/dev/null)", errors);
}

} // namespace

TEST(Embedded, DrawsOnlyInsideTheHostFollowsItsSizeAndEndsOnSigterm) {
    HostWindow host(HostX, HostY, HostWidth, HostHeight);
    ASSERT_TRUE(host.Ready());
    Program program(true, {}, {"--window-id", HexWindowId(host.id())});
    ASSERT_TRUE(WaitUntil([&] { return host.ChildHasSize(HostWidth, HostHeight); }, 30));
    ASSERT_TRUE(WaitUntil([&] { return PictureFills(program, HostWidth, HostHeight); }, 30));
    ExpectPictureFills(program.Grab(), HostWidth, HostHeight);
    EXPECT_EQ(host.Strangers(), std::vector<std::string>());

    const int wider = 600, taller = 420;
    host.Resize(wider, taller);
    EXPECT_TRUE(WaitUntil([&] { return host.ChildHasSize(wider, taller); }, 20));
    // The new strip on the right is drawn too, so the view took the new size.
    EXPECT_TRUE(WaitUntil(
        [&] {
            Screen s = program.Grab();
            return s.width > 0 &&
                   s.CountLit(HostX + HostWidth, HostY, HostX + wider, HostY + taller) > 20;
        },
        20));
    ExpectPictureFills(program.Grab(), wider, taller);

    // The host owns the size and the end of the run: f and Escape do nothing.
    Key("f");
    Key("Escape");
    program.Sleep(3); // the countdown Escape starts elsewhere ends after about 1.8 s
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(host.ChildHasSize(wider, taller));
    EXPECT_EQ(host.Strangers(), std::vector<std::string>());

    ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    int status = -1;
    ASSERT_TRUE(program.WaitExit(1.0, &status)) << "still running a second after SIGTERM";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(WaitUntil([&] { return host.Child() == 0; }, 5)) << "its window outlived it";
}

// --root takes the window the screensaver's host names in XSCREENSAVER_WINDOW.
TEST(Embedded, RootTakesTheNamedWindowAndEndsWhenItIsDestroyed) {
    HostWindow host(HostX, HostY, HostWidth, HostHeight);
    ASSERT_TRUE(host.Ready());
    setenv("XSCREENSAVER_WINDOW", HexWindowId(host.id()).c_str(), 1);
    Program program(true, {}, {"--root"});
    unsetenv("XSCREENSAVER_WINDOW");
    ASSERT_TRUE(WaitUntil([&] { return PictureFills(program, HostWidth, HostHeight); }, 30));
    EXPECT_EQ(host.Strangers(), std::vector<std::string>());
    host.Destroy();
    int status = -1;
    ASSERT_TRUE(program.WaitExit(5, &status)) << "still running after its host was destroyed";
    EXPECT_EQ(status, 0);
}

// Frames are counted by the swap-counting probe preloaded into the program.
TEST(Embedded, DelayBoundsTheFrameRate) {
#ifndef ONDREL_FRAME_PROBE
    GTEST_SKIP() << "the frame probe is not built with the sanitizers";
#else
    HostWindow host(HostX, HostY, HostWidth, HostHeight);
    ASSERT_TRUE(host.Ready());
    char pattern[] = "/tmp/ondrel-probe-XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string probe = pattern;
    auto swaps = [&] {
        uint64_t fields[5] = {};
        std::ifstream in(probe, std::ios::binary);
        in.read(reinterpret_cast<char*>(fields), sizeof fields);
        return in ? fields[2] : 0;
    };
    const int delay = 50000; // at most 20 frames a second
    const double seconds = 3;
    std::vector<std::string> wrapper = PreloadVariables(ONDREL_FRAME_PROBE);
    wrapper.insert(wrapper.begin(), "env");
    wrapper.push_back("ONDREL_PROBE=" + probe);
    Program program(true, wrapper,
                    {"--window-id", HexWindowId(host.id()), "--delay", std::to_string(delay)});
    ASSERT_TRUE(WaitUntil([&] { return swaps() > 2; }, 30));
    uint64_t first = swaps();
    program.Sleep(seconds);
    uint64_t frames = swaps() - first;
    unlink(probe.c_str());
    double bound = seconds * 1e6 / delay;
    EXPECT_LE(frames, bound + 2);
    EXPECT_GE(frames, bound / 4) << "a small window on the software renderer draws faster";
#endif
}

// Smoothing is the multisampled window: on by default, and
// --no-smoothing asks for a window whose visual has no samples. The probe
// reads GL_SAMPLES in the program's own context at its first swap.
TEST(Embedded, NoSmoothingGivesAWindowWithoutSamples) {
#ifndef ONDREL_FRAME_PROBE
    GTEST_SKIP() << "the frame probe is not built with the sanitizers";
#else
    struct Case {
        std::vector<std::string> options;
        bool multisampled;
    } cases[] = {
        {{}, true}, {{"--no-smoothing"}, false}, {{"--no-smoothing", "--delay", "20000"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "no option" : c.options[0]);
        HostWindow host(HostX, HostY, HostWidth, HostHeight);
        ASSERT_TRUE(host.Ready());
        char pattern[] = "/tmp/ondrel-probe-XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        std::string probe = pattern;
        uint64_t fields[6] = {};
        auto drew = [&] {
            std::ifstream in(probe, std::ios::binary);
            in.read(reinterpret_cast<char*>(fields), sizeof fields);
            return in && fields[2] > 0;
        };
        std::vector<std::string> wrapper = PreloadVariables(ONDREL_FRAME_PROBE);
        wrapper.insert(wrapper.begin(), "env");
        wrapper.push_back("ONDREL_PROBE=" + probe);
        std::vector<std::string> arguments = {"--window-id", HexWindowId(host.id())};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        Program program(true, wrapper, arguments);
        EXPECT_TRUE(WaitUntil(drew, 30)) << "no frame";
        unlink(probe.c_str());
        if (c.multisampled)
            EXPECT_GT(fields[5], 1u);
        else
            EXPECT_EQ(fields[5], 0u);
        EXPECT_TRUE(WaitUntil([&] { return PictureFills(program, HostWidth, HostHeight); }, 30));
    }
#endif
}

// A freeglut that goes past the program's XCreateWindow makes its window on
// the screen: the program says so and ends, rather than draw full screen.
TEST(Embedded, AWindowMadeOutsideTheHostEndsWithStatusOne) {
    HostWindow host(HostX, HostY, HostWidth, HostHeight);
    ASSERT_TRUE(host.Ready());
    std::string errors;
    int status = RunForErrors(
        ShellQuoted(ONDREL_UNHOOKED) + " --window-id " + HexWindowId(host.id()), &errors);
    EXPECT_EQ(status, 1) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("ondrel: cannot draw into window"), std::string::npos) << errors;
    EXPECT_EQ(host.Child(), 0u);
}

// Only the host's disappearance is a clean end inside it; any other X error
// is a fault, told on standard error with status 1.
TEST(Embedded, AnXErrorThatIsNotTheHostsEndIsAFault) {
#ifdef ONDREL_SANITIZED
    GTEST_SKIP() << "the X fault is preloaded only without the sanitizers";
#else
    const struct {
        const char* fault;
        const char* says;
    } cases[] = {{"pixmap", "BadPixmap"}, {"window", "BadWindow"}};
    for (const auto& c : cases) {
        HostWindow host(HostX, HostY, HostWidth, HostHeight);
        ASSERT_TRUE(host.Ready());
        std::string errors;
        std::string preload;
        for (const std::string& variable : PreloadVariables(ONDREL_X_FAULT))
            preload += ShellQuoted(variable) + " ";
        int status =
            RunForErrors("env " + preload + "ONDREL_X_FAULT=" + c.fault + " " +
                             ShellQuoted(ONDREL_BINARY) + " --window-id " + HexWindowId(host.id()),
                         &errors);
        EXPECT_EQ(status, 1) << c.fault << ": " << errors;
        EXPECT_NE(errors.find("ondrel: X error"), std::string::npos) << c.fault << ": " << errors;
        EXPECT_NE(errors.find(c.says), std::string::npos) << c.fault << ": " << errors;
    }
#endif
}

// Each wrong value gets one line on standard error and status 1, never a hang.
TEST(SaverOptions, WrongValuesGetOneLineAndStatusOne) {
    // A window id that existed once and is gone; the connection stays open, so
    // the server gives no other client its range of ids meanwhile.
    HostWindow host(HostX, HostY, HostWidth, HostHeight);
    ASSERT_TRUE(host.Ready());
    std::string gone = HexWindowId(host.id());
    std::string goneShown = gone; // the line writes hex digits in lower case
    std::transform(goneShown.begin(), goneShown.end(), goneShown.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    host.Destroy();
    struct Case {
        std::string arguments;
        const char* says; // a part of the line
    };
    const Case cases[] = {
        {"--window-id abc", "--window-id"},
        {"--window-id 0x", "--window-id"},
        {"--window-id 0", "--window-id"},
        {"--window-id", "--window-id wants a value"},
        {"--window-id " + gone, goneShown.c_str()},
        {"--delay -5", "--delay"},
        {"--delay fast", "--delay"},
        {"--delay 10000001", "--delay"},
        {"--delay", "--delay wants a value"},
        {"--picture-time 0", "--picture-time"},
        {"--picture-time -3", "--picture-time"},
        {"--picture-time soon", "--picture-time"},
        {"--picture-time 86401", "--picture-time"},
        {"--picture-time", "--picture-time wants a value"},
        {"--root", "XSCREENSAVER_WINDOW"}, // with the variable set to junk below
    };
    for (const Case& c : cases) {
        std::string output;
        int status =
            RunCommand("(XSCREENSAVER_WINDOW=nowhere timeout 60 " + ShellQuoted(ONDREL_BINARY) +
                           " " + c.arguments + " 2>&1 >/dev/null)",
                       &output);
        EXPECT_EQ(status, 1) << c.arguments;
        EXPECT_EQ(output.rfind("ondrel: ", 0), 0u) << c.arguments << ": " << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1)
            << c.arguments << ": " << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.arguments << ": " << output;
    }
}

// --fps: the readout at the top right from the start, and c still turns it off.
TEST(SaverOptions, FpsStartsWithTheReadoutOn) {
    Program program(true, {}, {"--fps"});
    int width = 0, height = 0;
    ASSERT_TRUE(program.WaitForFullScreen(&width, &height));
    program.Key("u"); // no stars, so only the readout is lit there
    auto readoutLit = [&] {
        Screen s = program.Grab();
        return s.width > 0 ? s.CountLit(width - 120, 0, width, 30) : -1;
    };
    EXPECT_TRUE(WaitUntil([&] { return readoutLit() > 100; }, 20));
    program.Key("c");
    EXPECT_TRUE(WaitUntil([&] { return readoutLit() == 0; }, 20));
}
