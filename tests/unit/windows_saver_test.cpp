// Windows' screensaver, its pure pieces: the command line Explorer and the
// system pass to a .scr, the name that makes the program one, the saved
// settings as read, the rectangle over every monitor and the pointer's jitter.
#include <climits>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "app/app.h"

namespace {

SaverCommand Read(std::vector<const char*> words) {
    words.insert(words.begin(), "ondrel.scr");
    std::vector<char*> argv;
    for (const char* word : words)
        argv.push_back(const_cast<char*>(word));
    argv.push_back(nullptr);
    return ReadSaverCommand(int(words.size()), argv.data());
}

} // namespace

TEST(ReadSaverCommand, ReadsEveryFormWindowsUses) {
    struct Case {
        std::vector<const char*> words;
        SaverMode mode;
        bool hasWindow;
        uint64_t window;
    };
    const SaverMode S = SaverMode::Settings, R = SaverMode::Run, P = SaverMode::Preview,
                    A = SaverMode::ChangePassword, X = SaverMode::Invalid;
    const Case cases[] = {
        // Settings: no argument, /c, /c:HWND, /c HWND.
        {{}, S, false, 0},
        {{"/c"}, S, false, 0},
        {{"/C"}, S, false, 0},
        {{"-c"}, S, false, 0},
        {{"/c:1234"}, S, true, 1234},
        {{"/C:1234"}, S, true, 1234},
        {{"-c:66000"}, S, true, 66000},
        {{"/c", "1234"}, S, true, 1234},
        // The screensaver itself, which takes no value.
        {{"/s"}, R, false, 0},
        {{"/S"}, R, false, 0},
        {{"-s"}, R, false, 0},
        {{"-S"}, R, false, 0},
        {{"/s:1"}, X, false, 0},
        {{"/s", "1"}, X, false, 0},
        // The preview wants its window.
        {{"/p", "1234"}, P, true, 1234},
        {{"/P", "1234"}, P, true, 1234},
        {{"-p", "1234"}, P, true, 1234},
        {{"/p:1234"}, P, true, 1234},
        {{"-P:4294967295"}, P, true, 4294967295u},
        {{"/p", "18446744073709551615"}, P, true, UINT64_MAX},
        {{"/p", "0"}, P, true, 0}, // no window: main refuses it
        {{"/p"}, X, false, 0},
        {{"/p:"}, X, false, 0},
        {{"/p", ""}, X, false, 0},
        // Handles that are no unsigned decimal number of 64 bits.
        {{"/p", "-5"}, X, false, 0},
        {{"/p", "+5"}, X, false, 0},
        {{"/p", "12x"}, X, false, 0},
        {{"/p", "0x10"}, X, false, 0},
        {{"/p", " 12"}, X, false, 0},
        {{"/p", "18446744073709551616"}, X, false, 0},
        {{"/p:99999999999999999999"}, X, false, 0},
        {{"/c:abc"}, X, false, 0},
        {{"/p", "1234", "5"}, X, false, 0},
        {{"/p:1234", "5"}, X, false, 0},
        // The old password change: nothing to do, with or without its window.
        {{"/a", "1234"}, A, true, 1234},
        {{"/A:1234"}, A, true, 1234},
        {{"-a"}, A, false, 0},
        // Anything else.
        {{"/x"}, X, false, 0},
        {{"/"}, X, false, 0},
        {{"-"}, X, false, 0},
        {{"s"}, X, false, 0},
        {{"/sx"}, X, false, 0},
        {{"/save"}, X, false, 0},
        {{"--help"}, X, false, 0},
        {{"\\s"}, X, false, 0},
        {{""}, X, false, 0},
    };
    for (const Case& c : cases) {
        std::string line = "ondrel.scr";
        for (const char* word : c.words)
            line += std::string(" [") + word + "]";
        SaverCommand command = Read(c.words);
        EXPECT_EQ(int(command.mode), int(c.mode)) << line;
        if (c.mode == SaverMode::Invalid) continue;
        EXPECT_EQ(command.hasWindow, c.hasWindow) << line;
        if (c.hasWindow) {
            EXPECT_EQ(command.window, c.window) << line;
        }
    }
}

TEST(WindowsSaver, TheProgramIsTheScreensaverByItsExtensionInAnyCase) {
    for (const char* name : {"ondrel.scr", "C:\\Windows\\System32\\ONDREL.SCR", "x.Scr", ".scr",
                             "Z:\\Jürgen-Юрий\\ondrel.sCR"})
        EXPECT_TRUE(HasScreensaverExtension(name)) << name;
    for (const char* name : {"ondrel.exe", "ondrel.scr.exe", "scr", "ondrelscr", "ondrel.sc",
                             "ondrel.scrx", "", "C:\\a.scr\\ondrel.exe"})
        EXPECT_FALSE(HasScreensaverExtension(name)) << name;
}

TEST(WindowsSaver, SavedSettingsOutOfRangeOrMissingGiveEachItsDefault) {
    struct Case {
        const uint32_t* delay;
        const uint32_t* fps;
        const uint32_t* smoothing;
        uint32_t expectedDelay;
        bool expectedFps, expectedSmoothing;
    };
    const uint32_t zero = 0, one = 1, two = 2, most = 10000000, beyond = 10000001,
                   huge = UINT32_MAX, some = 5000;
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 20000, false, true}, // nothing saved: the defaults
        {&zero, &one, &zero, 0, true, false},
        {&most, &zero, &one, most, false, true},
        {&beyond, &two, &two, 20000, false, true},
        {&huge, &huge, &huge, 20000, false, true},
        {&some, nullptr, &zero, some, false, false}, // each setting apart from the others
        {nullptr, &one, nullptr, 20000, true, true},
    };
    for (const Case& c : cases) {
        SaverSettings settings = SaverSettingsFrom(c.delay, c.fps, c.smoothing);
        EXPECT_EQ(settings.delayMicroseconds, c.expectedDelay);
        EXPECT_EQ(settings.showFrameRate, c.expectedFps);
        EXPECT_EQ(settings.smoothing, c.expectedSmoothing);
    }
    EXPECT_EQ(DefaultSaverDelay, 20000u); // 50 frames a second at most
}

TEST(WindowsSaver, TheVirtualScreenHoldsEveryMonitor) {
    struct Case {
        std::vector<ScreenRect> monitors;
        ScreenRect all;
    };
    const Case cases[] = {
        {{{0, 0, 1024, 768}}, {0, 0, 1024, 768}},
        // A second monitor to the left, lower and taller, its origin negative.
        {{{0, 0, 1920, 1080}, {-1280, 200, 0, 1224}}, {-1280, 0, 1920, 1224}},
        // Above, and one to the right with a gap.
        {{{0, 0, 800, 600}, {0, -600, 800, 0}, {900, 100, 1700, 700}}, {0, -600, 1700, 700}},
        // The primary monitor need not come first nor hold the origin.
        {{{2560, 0, 5120, 1440}, {0, 0, 2560, 1440}}, {0, 0, 5120, 1440}},
        {{}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ScreenRect all = ScreenUnion(c.monitors.data(), c.monitors.size());
        EXPECT_EQ(all.left, c.all.left);
        EXPECT_EQ(all.top, c.all.top);
        EXPECT_EQ(all.right, c.all.right);
        EXPECT_EQ(all.bottom, c.all.bottom);
    }
}

TEST(WindowsSaver, APixelOrTwoOfJitterDoesNotEndTheScreensaver) {
    struct Case {
        int32_t x, y;
        bool ends;
    };
    const Case cases[] = {
        {500, 400, false}, {501, 400, false}, {498, 402, false}, {503, 397, false},
        {504, 400, true},  {500, 396, true},  {510, 400, true},  {-500, -400, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovedBeyondJitter(500, 400, c.x, c.y), c.ends) << c.x << "," << c.y;
    EXPECT_TRUE(MovedBeyondJitter(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
}
