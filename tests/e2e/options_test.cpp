// The program's own options: answered on standard output without a display,
// so no window can open, and with exit status 0.
#include <gtest/gtest.h>

#include "e2e.h"

namespace {

struct Case {
    const char* arguments;
    const char* start; // what the output begins with
    bool whole;        // and all it holds
};
const Case Cases[] = {
    {"--version", "ondrel " ONDREL_VERSION "\n", true},
    {"--help", "Usage: ondrel [OPTION]... [GLUT option]...\n", false},
    {"-display :99 --help", "Usage: ondrel [OPTION]... [GLUT option]...\n", false},
};

} // namespace

TEST(Options, AnsweredWithoutADisplay) {
    for (const Case& c : Cases) {
        std::string output;
        // GLUT without a display would end the program with status 1.
        EXPECT_EQ(
            RunCommand(std::string("env -u DISPLAY ") + ONDREL_BINARY + " " + c.arguments, &output),
            0)
            << c.arguments;
        EXPECT_EQ(output.rfind(c.start, 0), 0u) << c.arguments << ":\n" << output;
        if (c.whole) {
            EXPECT_EQ(output, c.start);
        }
    }
}

TEST(Options, HelpNamesGlutOptionsKeysPictureLookupAndTheScreensaverOptions) {
    std::string output;
    RunCommand(std::string(ONDREL_BINARY) + " --help", &output);
    for (const char* part :
         {"-display", "?", "Escape", "font.bmp", "working directory", "own folder",
          "../share/ondrel", "ondrel(6)", "--root", "XSCREENSAVER_WINDOW", "--window-id",
          "--window ", "--delay", "--fps", "SIGTERM"})
        EXPECT_NE(output.find(part), std::string::npos) << part;
}
