// The real screensaver daemon runs the program: xscreensaver on an X server of
// the test's own, as an unprivileged user (it refuses to blank the screen as
// root), with a home whose settings pick the program alone. Activating the
// daemon starts the program drawing; deactivating it ends the program.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e.h"

namespace fs = std::filesystem;

namespace {

// root runs the daemon as nobody; anyone else as themselves.
std::string AsUser() {
    return geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
}

// The processes running this executable file.
std::vector<int> Running(const std::string& binary) {
    std::vector<int> pids;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code gone;
        if (fs::read_symlink(entry.path() / "exe", gone) == binary) pids.push_back(std::stoi(name));
    }
    return pids;
}

// The saver's picture: the sheet's colours in the middle of the screen.
bool ShowsThePicture(const Screen& s) {
    if (s.width == 0) return false;
    int lit = 0, coloured = 0;
    for (int y = s.height / 4; y < s.height * 3 / 4; y++)
        for (int x = s.width / 4; x < s.width * 3 / 4; x++) {
            const uint8_t* p = s.At(x, y);
            lit += s.Lit(x, y);
            int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
            coloured += high - low > 80;
        }
    return lit > 2000 && coloured > 500;
}

class Daemon : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = MakeTempFolder("ondrel-daemon-");
        binary_ = folder_ + "/ondrel";
        // Where the unprivileged user can read it all: a copy of the program
        // and its pictures, and a home with the daemon's settings.
        fs::copy_file(ONDREL_BINARY, binary_);
        for (const char* name : {"font.bmp", "morvash128.bmp", "tiskcolor128.bmp"})
            fs::copy_file(fs::path(ONDREL_ASSETS) / name, fs::path(folder_) / name);
        fs::create_directory(folder_ + "/home");
        std::ofstream(folder_ + "/home/.xscreensaver")
            << "mode:\tone\nselected:\t0\ntimeout:\t0:30:00\nlock:\tFalse\nfade:\tFalse\n"
               "unfade:\tFalse\nsplash:\tFalse\ndpmsEnabled:\tFalse\n"
               "programs:\tGL: "
            << binary_ << " --root \\n\n";
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
        if (geteuid() == 0) {
            ASSERT_EQ(RunCommand("chown -R nobody:nogroup " + folder_), 0);
        }

        // An X server the user may connect to (-ac).
        server_ = StartXServer("800x600x24", {"-ac"}, &display_);
        ASSERT_GT(server_, 0) << "Xvfb did not start";

        environment_ = "env HOME=" + folder_ + "/home DISPLAY=" + display_ + " ";
        daemon_ = Spawn(environment_ + AsUser() + "xscreensaver -no-splash > " + folder_ +
                        "/daemon.log 2>&1");
    }

    void TearDown() override {
        Stop(daemon_);
        Stop(server_); // the daemon's helpers and the program end with their X server
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    int Command(const std::string& request, std::string* output = nullptr) {
        return RunCommand(environment_ + AsUser() + "xscreensaver-command " + request + " 2>&1",
                          output);
    }

    // What the daemon says of the screen ("screen blanked since...", "screen
    // non-blanked since..."); empty while it does not answer.
    std::string State() {
        std::string said;
        return Command("-time", &said) == 0 ? said : std::string();
    }

    std::string DaemonLog() {
        std::ifstream log(folder_ + "/daemon.log");
        return std::string(std::istreambuf_iterator<char>(log), {});
    }

    std::string folder_, binary_, display_, environment_;
    pid_t server_ = -1, daemon_ = -1;
};

} // namespace

TEST_F(Daemon, ActivationStartsTheProgramDrawingAndDeactivationEndsIt) {
    ASSERT_EQ(RunCommand("command -v xscreensaver xscreensaver-command setpriv"), 0)
        << "scripts/test installs xscreensaver";
    // The daemon answers once it is up. A request is then sent once and judged
    // by the state it leads to: its own answer can come too late for the
    // command on a loaded machine while the daemon still acts on it, and a
    // second request is refused as "already active".
    ASSERT_TRUE(WaitUntil([&] { return !State().empty(); }, 30)) << "the daemon never answered\n"
                                                                 << DaemonLog();
    std::string answer;
    Command("-activate", &answer);
    ASSERT_TRUE(WaitUntil([&] { return State().find("screen blanked") != std::string::npos; }, 30))
        << "the daemon did not blank the screen: " << answer << "\n"
        << DaemonLog();
    EXPECT_TRUE(WaitUntil([&] { return !Running(binary_).empty(); }, 30))
        << "the daemon did not start the program";
    Screen screen;
    EXPECT_TRUE(WaitUntil(
        [&] {
            screen = GrabScreen(display_);
            return ShowsThePicture(screen);
        },
        30))
        << "no picture on the screen";
    EXPECT_EQ(screen.width, 800);

    Command("-deactivate", &answer);
    EXPECT_TRUE(
        WaitUntil([&] { return State().find("screen non-blanked") != std::string::npos; }, 30))
        << "the daemon did not unblank the screen: " << answer << "\n"
        << DaemonLog();
    EXPECT_TRUE(WaitUntil([&] { return Running(binary_).empty(); }, 10))
        << "the program outlived the deactivation";
}
