// Windows' screensaver, its pure pieces: the command line Explorer and the
// system pass to a .scr, the name that makes the program one, the saved
// settings as read, the rectangle over every monitor and the pointer's jitter;
// and which entries a Windows folder's listing gives by their attributes.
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
        const uint32_t* seconds;
        uint32_t expectedDelay;
        bool expectedFps, expectedSmoothing;
        uint32_t expectedSeconds;
    };
    const uint32_t zero = 0, one = 1, two = 2, most = 10000000, beyond = 10000001,
                   huge = UINT32_MAX, some = 5000, day = 86400, dayAndOne = 86401;
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, 20000, false, true, 30}, // nothing saved: the defaults
        {&zero, &one, &zero, &one, 0, true, false, 1},
        {&most, &zero, &one, &day, most, false, true, day},
        {&beyond, &two, &two, &dayAndOne, 20000, false, true, 30},
        {&huge, &huge, &huge, &huge, 20000, false, true, 30},
        {&some, nullptr, &zero, &zero, some, false, false,
         30}, // each setting apart from the others
        {nullptr, &one, nullptr, &some, 20000, true, true, some},
    };
    // The sheet's bounds, as the program hands them down.
    const PictureSecondsRange range{1, 86400, 30};
    for (const Case& c : cases) {
        SaverSettings settings = SaverSettingsFrom(c.delay, c.fps, c.smoothing, c.seconds, range);
        EXPECT_EQ(settings.delayMicroseconds, c.expectedDelay);
        EXPECT_EQ(settings.showFrameRate, c.expectedFps);
        EXPECT_EQ(settings.smoothing, c.expectedSmoothing);
        EXPECT_EQ(settings.pictureSeconds, c.expectedSeconds);
    }
    // Another range is the range: its own fallback and bounds.
    const uint32_t three = 3;
    EXPECT_EQ(SaverSettingsFrom(nullptr, nullptr, nullptr, &three, {5, 9, 7}).pictureSeconds, 7u);
    EXPECT_EQ(SaverSettingsFrom(nullptr, nullptr, nullptr, &three, {2, 3, 7}).pictureSeconds, 3u);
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

// A folder's entry by its Windows attributes: a file that lives only in the
// cloud (each of the three attributes alone, or with others) is not listed,
// a folder with them still is, and kinds and hidden stay as they were.
TEST(WindowsFolders, FilesOnlyInTheCloudAreNotListed) {
    constexpr uint32_t Hidden = 0x2, Directory = 0x10, Archive = 0x20, ReparsePoint = 0x400,
                       Offline = 0x1000, RecallOnOpen = 0x40000, RecallOnDataAccess = 0x400000,
                       Pinned = 0x80000, Unpinned = 0x100000;
    struct Case {
        uint32_t attributes;
        bool listed;
        EntryKind kind;
        bool hidden;
    };
    const Case cases[] = {
        {Archive, true, EntryKind::File, false},
        {0x80, true, EntryKind::File, false}, // FILE_ATTRIBUTE_NORMAL
        {Hidden | Archive, true, EntryKind::File, true},
        {Archive | Pinned, true, EntryKind::File, false}, // kept on this computer
        // A placeholder of a synced folder: its data is fetched when read.
        {Archive | Unpinned | RecallOnDataAccess, false, EntryKind::File, false},
        {RecallOnDataAccess, false, EntryKind::File, false},
        {RecallOnOpen, false, EntryKind::File, false},
        {Offline, false, EntryKind::File, false},
        {Hidden | Offline, false, EntryKind::File, true},
        {Directory, true, EntryKind::Folder, false},
        {Directory | Hidden, true, EntryKind::Folder, true},
        {Directory | RecallOnOpen, true, EntryKind::Folder, false}, // entered, its files judged
        {Directory | ReparsePoint, true, EntryKind::Other, false},  // a junction: never entered
        {ReparsePoint | Archive, true, EntryKind::File, false},     // a file's link is a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.attributes);
        AttributedEntry entry = EntryOfAttributes(c.attributes);
        EXPECT_EQ(entry.listed, c.listed);
        if (!entry.listed) continue;
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.hidden, c.hidden);
    }
}
