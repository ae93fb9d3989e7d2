// The program's own options: answered on standard output without a display,
// so no window can open, and with exit status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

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
            RunCommand("env -u DISPLAY " + ShellQuoted(ONDREL_BINARY) + " " + c.arguments, &output),
            0)
            << c.arguments;
        EXPECT_EQ(output.rfind(c.start, 0), 0u) << c.arguments << ":\n" << output;
        if (c.whole) {
            EXPECT_EQ(output, c.start);
        }
    }
}

// Whole lines, so a word that merely turns up elsewhere in the text (a "?",
// "-display" inside "--display") does not pass for the line that should say it.
TEST(Options, HelpNamesGlutOptionsKeysPictureLookupAndTheScreensaverOptions) {
    std::string output;
    ASSERT_EQ(RunCommand(ShellQuoted(ONDREL_BINARY) + " --help", &output), 0);
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    for (const char* line : {
             "  --help            print this help and exit",
             "  --version         print the version and exit",
             "  --root            draw inside the window XSCREENSAVER_WINDOW names, or",
             "  --window-id ID    draw inside the window ID (decimal or 0x hex); wins",
             "  --window          a window of its own, full screen (the default)",
             "  --delay MICROSECONDS",
             "  --fps             show the frame-rate readout from the start",
             "  --no-smoothing    a window without multisampling: rougher edges, several",
             "--window-id, SIGTERM ends the run at once with status 0.",
             "-display DISPLAY (the X display to use), -sync, -gldebug, -direct and",
             "Keys: press ? while it runs for the help page that lists them all; drag",
             "1.8 seconds.",
             "Each of font.bmp, morvash128.bmp and tiskcolor128.bmp is read from the",
             "working directory, else from the program's own folder, else from",
             "../share/ondrel relative to that folder; a picture found nowhere is",
             "See ondrel(6) for more.",
         })
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// The answer lost to a full device is an error, told on standard error.
TEST(Options, WriteErrorIsReportedWithAFailingStatus) {
    for (const char* option : {"--version", "--help"}) {
        std::string errors;
        // Standard error into the pipe, standard output to the full device.
        int status = RunCommand("{ env -u DISPLAY " + ShellQuoted(ONDREL_BINARY) + " " + option +
                                    " 2>&1 >/dev/full; }",
                                &errors);
        EXPECT_NE(status, 0) << option;
        EXPECT_EQ(errors, "ondrel: write error: No space left on device\n") << option;
    }
}
