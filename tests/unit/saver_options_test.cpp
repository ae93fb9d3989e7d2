// The screensaver options as main reads them: what the shell is handed, what
// GLUT is left with, and the line for each wrong value; and the two controls
// that change inside a host (Escape and F) and with --fps (the readout's default).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "app/app.h"
#include "controls/controls.h"

namespace {

struct Read {
    const char* wrong = nullptr;
    SaverOptions options;
    std::vector<std::string> left; // argv after the program's name, as GLUT gets it
};

Read ReadOptions(std::vector<const char*> words, const char* screensaverWindow = nullptr) {
    words.insert(words.begin(), "ondrel");
    std::vector<char*> argv;
    for (const char* word : words)
        argv.push_back(const_cast<char*>(word));
    argv.push_back(nullptr);
    int argc = int(words.size());
    Read read;
    read.wrong = ReadSaverOptions(&argc, argv.data(), screensaverWindow, &read.options);
    for (int i = 1; i < argc; i++)
        read.left.push_back(argv[size_t(i)]);
    EXPECT_EQ(argv[size_t(argc)], nullptr) << "GLUT's argv ends in a null";
    return read;
}

} // namespace

TEST(ReadSaverOptions, HandsTheShellItsSettingsAndLeavesGlutTheRest) {
    using Words = std::vector<const char*>;
    using Left = std::vector<std::string>;
    struct Case {
        Words words;
        const char* screensaverWindow;
        uint32_t host, delay;
        bool endOnTerminate, fps;
        Left left;
    };
    const Case cases[] = {
        {{}, nullptr, 0, 0, false, false, {}},
        {{"-display", ":1", "-sync"}, nullptr, 0, 0, false, false, {"-display", ":1", "-sync"}},
        // --root: the host's window, or full screen when it names none.
        {{"--root"}, nullptr, 0, 0, true, false, {}},
        {{"--root"}, "", 0, 0, true, false, {}},
        {{"--root"}, "0x600008", 0x600008, 0, true, false, {}},
        {{"--root"}, "0x60000A", 0x60000a, 0, true, false, {}},
        {{"--root", "--window"}, "0x600008", 0, 0, false, false, {}},
        {{"--window", "--root"}, "0x600008", 0x600008, 0, true, false, {}},
        // The variable alone does nothing.
        {{}, "0x600008", 0, 0, false, false, {}},
        // --window-id, decimal or hex, wins over --root and the variable.
        {{"--window-id", "12345"}, nullptr, 12345, 0, true, false, {}},
        {{"--root", "--window-id", "0x1c00003"}, "0x600008", 0x1c00003, 0, true, false, {}},
        {{"--window-id", "0XfF", "--window"}, nullptr, 0xff, 0, true, false, {}},
        {{"--window-id", "4294967295"}, nullptr, 4294967295u, 0, true, false, {}},
        {{"--delay", "20000", "--fps"}, nullptr, 0, 20000, false, true, {}},
        {{"--delay", "0"}, nullptr, 0, 0, false, false, {}},
        {{"--delay", "10000000"}, nullptr, 0, 10000000, false, false, {}},
        {{"--delay", "007"}, nullptr, 0, 7, false, false, {}},
        {{"-display", ":2", "--fps", "-gldebug", "--root"},
         nullptr,
         0,
         0,
         true,
         true,
         {"-display", ":2", "-gldebug"}},
        // Only the exact words are the program's.
        {{"-root", "--delay=5", "--fpsx"},
         nullptr,
         0,
         0,
         false,
         false,
         {"-root", "--delay=5", "--fpsx"}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* word : c.words)
            shown += std::string(word) + " ";
        SCOPED_TRACE(shown + "with XSCREENSAVER_WINDOW " +
                     (c.screensaverWindow ? c.screensaverWindow : "unset"));
        Read read = ReadOptions(c.words, c.screensaverWindow);
        EXPECT_EQ(read.wrong, nullptr);
        EXPECT_EQ(read.options.shell.hostWindow, c.host);
        EXPECT_EQ(read.options.shell.frameDelayMicroseconds, c.delay);
        EXPECT_EQ(read.options.shell.endOnTerminate, c.endOnTerminate);
        EXPECT_EQ(read.options.fps, c.fps);
        EXPECT_EQ(read.left, c.left);
    }
}

// Smoothing (the multisampled window) is on unless --no-smoothing asks; a
// near word goes to GLUT and leaves it on.
TEST(ReadSaverOptions, NoSmoothingTurnsTheMultisampledWindowOff) {
    struct Case {
        std::vector<const char*> words;
        bool smoothing;
        std::vector<std::string> left;
    } cases[] = {
        {{}, true, {}},
        {{"--no-smoothing"}, false, {}},
        {{"--root", "--no-smoothing", "--delay", "20000"}, false, {}},
        {{"-display", ":1", "--no-smoothing", "-sync"}, false, {"-display", ":1", "-sync"}},
        {{"--no-smoothing=1", "--smoothing", "-no-smoothing"},
         true,
         {"--no-smoothing=1", "--smoothing", "-no-smoothing"}},
    };
    for (const Case& c : cases) {
        Read read = ReadOptions(c.words);
        EXPECT_EQ(read.wrong, nullptr);
        EXPECT_EQ(read.options.shell.smoothing, c.smoothing) << c.words.size() << " words";
        EXPECT_EQ(read.left, c.left);
    }
}

TEST(ReadSaverOptions, AWrongValueIsOneLineSayingWhatItWants) {
    struct Case {
        std::vector<const char*> words;
        const char* screensaverWindow;
        const char* line;
    };
    const char* id = "a window id, a decimal or 0x hex number above 0";
    const char* delay = "microseconds, a whole number from 0 to 10000000";
    const Case cases[] = {
        {{"--window-id", "abc"}, nullptr, "--window-id wants %s, not \"abc\""},
        {{"--window-id", "0x"}, nullptr, "--window-id wants %s, not \"0x\""},
        {{"--window-id", "0"}, nullptr, "--window-id wants %s, not \"0\""},
        {{"--window-id", "-1"}, nullptr, "--window-id wants %s, not \"-1\""},
        {{"--window-id", "12 "}, nullptr, "--window-id wants %s, not \"12 \""},
        {{"--window-id", "4294967296"}, nullptr, "--window-id wants %s, not \"4294967296\""},
        {{"--window-id", "0x1g"}, nullptr, "--window-id wants %s, not \"0x1g\""},
        {{"--window-id"}, nullptr, "--window-id wants a value"},
        {{"--root"}, "window", "XSCREENSAVER_WINDOW wants %s, not \"window\""},
        {{"--delay", "-5"}, nullptr, "--delay wants %s, not \"-5\""},
        {{"--delay", "fast"}, nullptr, "--delay wants %s, not \"fast\""},
        {{"--delay", "0x10"}, nullptr, "--delay wants %s, not \"0x10\""},
        {{"--delay", "1.5"}, nullptr, "--delay wants %s, not \"1.5\""},
        {{"--delay", ""}, nullptr, "--delay wants %s, not \"\""},
        {{"--delay", "10000001"}, nullptr, "--delay wants %s, not \"10000001\""},
        {{"--delay", "99999999999999999999"},
         nullptr,
         "--delay wants %s, not \"99999999999999999999\""},
        {{"--fps", "--delay"}, nullptr, "--delay wants a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Read read = ReadOptions(c.words, c.screensaverWindow);
        ASSERT_NE(read.wrong, nullptr);
        char expected[256];
        snprintf(expected, sizeof expected, c.line,
                 std::string(c.line).rfind("--delay", 0) == 0 ? delay : id);
        EXPECT_EQ(std::string(read.wrong), "ondrel: " + std::string(expected) + "\n");
    }
}

// --picture-time: whole seconds from 1 to 86400, 30 without it; anything
// else ends the run with one line naming the option, as --delay's.
TEST(ReadSaverOptions, PictureTimeIsSecondsFromOneToADay) {
    EXPECT_EQ(ReadOptions({}, nullptr).options.pictureSeconds, 30.0);
    const std::pair<const char*, double> good[] = {{"1", 1}, {"7", 7}, {"86400", 86400}};
    for (const auto& c : good) {
        Read read = ReadOptions({"--picture-time", c.first, "-sync"}, nullptr);
        EXPECT_EQ(read.wrong, nullptr) << c.first;
        EXPECT_EQ(read.options.pictureSeconds, c.second) << c.first;
        EXPECT_EQ(read.left, (std::vector<std::string>{"-sync"}));
    }
    const char* bad[] = {"0", "-1",    "-30",  "abc", "1.5",
                         "",  "86401", "0x10", " 5",  "99999999999999999999"};
    for (const char* value : bad) {
        Read read = ReadOptions({"--picture-time", value}, nullptr);
        ASSERT_NE(read.wrong, nullptr) << value;
        EXPECT_EQ(std::string(read.wrong),
                  "ondrel: --picture-time wants seconds, a whole number from 1 to 86400, not \"" +
                      std::string(value) + "\"\n");
    }
    Read missing = ReadOptions({"--picture-time"}, nullptr);
    ASSERT_NE(missing.wrong, nullptr);
    EXPECT_STREQ(missing.wrong, "ondrel: --picture-time wants a value\n");
}

// xscreensaver's settings dialog runs the hack with each slider's value in
// its arg: every value from low to high (the ends and the default tried) is
// one the option takes; "Time per picture" starts at the run's default.
TEST(ReadSaverOptions, EverySliderOfTheSettingsXmlGivesAValueTheOptionTakes) {
    std::ifstream file(std::string(ONDREL_PACKAGING) + "/ondrel.xml");
    std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(xml.empty());
    auto attribute = [](const std::string& element, const std::string& name) {
        size_t at = element.find(" " + name + "=\"");
        if (at == std::string::npos) return std::string();
        at += name.size() + 3;
        return element.substr(at, element.find('"', at) - at);
    };
    int sliders = 0;
    bool pictureTime = false;
    for (size_t at = xml.find("<number "); at != std::string::npos;
         at = xml.find("<number ", at + 1)) {
        std::string element = xml.substr(at, xml.find("/>", at) - at);
        std::string arg = attribute(element, "arg");
        SCOPED_TRACE(arg);
        ASSERT_EQ(arg.substr(arg.size() - 2), " %");
        std::string option = arg.substr(0, arg.size() - 2);
        ++sliders;
        for (const char* end : {"low", "high", "default"}) {
            std::string value = attribute(element, end);
            Read read = ReadOptions({option.c_str(), value.c_str()});
            EXPECT_EQ(read.wrong, nullptr) << end << " " << value;
            EXPECT_TRUE(read.left.empty());
        }
        if (option == "--picture-time") {
            pictureTime = true;
            EXPECT_EQ(attribute(element, "_label"), "Time per picture");
            EXPECT_EQ(attribute(element, "default"), "30");
            EXPECT_EQ(ReadOptions({"--picture-time", "30"}).options.pictureSeconds,
                      DefaultPictureSeconds);
        }
    }
    EXPECT_EQ(sliders, 2);
    EXPECT_TRUE(pictureTime) << "no slider for --picture-time";
}

TEST(InsideAHost, EscapeAndFullScreenDoNothingEveryOtherKeyWorks) {
    for (int key = 1; key < 256; key++) {
        const KeyCommand* command = FindKeyCommand((unsigned char)key);
        if (!command) continue;
        bool hostsOwn =
            command->effect == KeyEffect::Escape || command->effect == KeyEffect::FullScreen;
        EXPECT_TRUE(CommandAllowed(*command, false)) << key;
        EXPECT_EQ(CommandAllowed(*command, true), !hostsOwn) << key;
    }
    EXPECT_FALSE(CommandAllowed(*FindKeyCommand(27), true));
    EXPECT_FALSE(CommandAllowed(*FindKeyCommand('f'), true));
    EXPECT_FALSE(CommandAllowed(*FindKeyCommand('F'), true));
}

// --fps makes the readout part of the defaults: on at the start and after r.
TEST(FpsClockDefault, TheResetGivesTheReadoutItsDefault) {
    SceneSettings settings;
    for (int fps : {1, 0}) {
        FpsClockDefault = fps;
        settings.fpsClock = 1 - fps;
        SetDefaultSettings(settings);
        EXPECT_EQ(settings.fpsClock, fps);
    }
}

// The pictures' options are taken out of GLUT's way: every --picture counted
// (the first 32 kept), the last --pictures, and a missing value is one line.
TEST(ReadSaverOptions, TakesThePicturesOutAndKeepsTheirValues) {
    Read read = ReadOptions({"--picture", "a.png", "-sync", "--pictures", "old", "--picture",
                             "Юрий b.jpg", "--pictures", "new"});
    ASSERT_EQ(read.wrong, nullptr);
    EXPECT_EQ(read.left, std::vector<std::string>({"-sync"}));
    ASSERT_EQ(read.options.pictureFileCount, 2);
    EXPECT_EQ(read.options.pictureFilesGiven, 2);
    EXPECT_STREQ(read.options.pictureFiles[0], "a.png");
    EXPECT_STREQ(read.options.pictureFiles[1], "Юрий b.jpg");
    EXPECT_STREQ(read.options.pictureFolder, "new");

    std::vector<const char*> many;
    for (int i = 0; i < 40; i++)
        many.insert(many.end(), {"--picture", "p.png"});
    read = ReadOptions(many);
    EXPECT_EQ(read.options.pictureFileCount, PictureCandidateCapacity);
    EXPECT_EQ(read.options.pictureFilesGiven, 40);
    EXPECT_TRUE(read.left.empty());

    for (const char* option : {"--picture", "--pictures"}) {
        read = ReadOptions({option});
        ASSERT_NE(read.wrong, nullptr) << option;
        EXPECT_EQ(std::string(read.wrong), "ondrel: " + std::string(option) + " wants a value\n");
    }
}
