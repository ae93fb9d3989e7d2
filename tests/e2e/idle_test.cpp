// A window no one can see costs next to nothing: the real program under a
// window manager (openbox) on an X server of the test's own, minimised and
// covered by a full-screen window. Frames are counted by the swap-counting
// probe preloaded into it; processor time is read from /proc.
#include <chrono>
#include <memory> // unique_ptr
#include <csignal>
#include <cstdio>
#include <cstdlib> // setenv, mkstemp
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "e2e.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double CpuSampleSeconds = 3; // the sampling window, the test's one plain wait
constexpr double MostIdleCores = 0.05; // hidden: below 5 % of a core
constexpr double ResumeSeconds = 1;    // frames again within a second of being shown
constexpr uint64_t ResumeFrames = 3;
constexpr int StillMs = 600; // no frame for this long: it stopped drawing

// Nanoseconds of processor time so far, summed over the process's threads
// (the renderer's included).
uint64_t ProcessorNs(int pid) {
    std::string ids;
    RunCommand("ls /proc/" + std::to_string(pid) + "/task", &ids);
    std::istringstream in(ids);
    uint64_t total = 0;
    std::string task;
    while (in >> task) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + task + "/schedstat");
        uint64_t ns = 0;
        if (stat >> ns) total += ns;
    }
    return total;
}

// The program on the test's own X server under openbox, full screen, with the
// frame probe.
class Idle : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef ONDREL_FRAME_PROBE
        GTEST_SKIP() << "the frame probe is not built with the sanitizers";
#else
        ASSERT_EQ(RunCommand("command -v openbox xdotool xprop xlogo xwininfo"), 0)
            << "scripts/test installs openbox, xdotool, x11-utils and x11-apps";
        std::string own;
        server_ = StartXServer("1024x768x24", {"-noreset"}, &own);
        ASSERT_GT(server_, 0) << "Xvfb did not start";
        const char* display = getenv("DISPLAY");
        if (display) oldDisplay_ = display;
        // Everything this test runs (the program, xdotool, xwd) goes to this server.
        setenv("DISPLAY", own.c_str(), 1);
        manager_ = Spawn("openbox --sm-disable");
        ASSERT_TRUE(WaitUntil(
            [] { return RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window") == 0; },
            30))
            << "openbox did not start";

        char pattern[] = "/tmp/ondrel-idle-probe-XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        probe_ = pattern;
        std::vector<std::string> wrapper = PreloadVariables(ONDREL_FRAME_PROBE);
        wrapper.insert(wrapper.begin(), "env");
        wrapper.push_back("ONDREL_PROBE=" + probe_);
        program_.reset(new Program(true, wrapper));
        ASSERT_TRUE(program_->WaitForFullScreen());
        ASSERT_TRUE(WaitUntil([&] { return Swaps() > 10; }, 30)) << "it does not draw";
        std::string ids;
        RunCommand("xdotool search --onlyvisible --name '^Quorvane$'", &ids);
        std::istringstream(ids) >> window_;
        ASSERT_FALSE(window_.empty());
#endif
    }

    void TearDown() override {
        program_.reset();
        Stop(cover_);
        Stop(manager_);
        Stop(server_);
        if (!probe_.empty()) unlink(probe_.c_str());
        if (oldDisplay_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", oldDisplay_.c_str(), 1);
    }

    uint64_t Swaps() const {
        uint64_t fields[5] = {};
        std::ifstream in(probe_, std::ios::binary);
        in.read(reinterpret_cast<char*>(fields), sizeof fields);
        return in ? fields[2] : 0;
    }

    bool Viewable() const {
        std::string text;
        RunCommand("xwininfo -id " + window_, &text);
        return text.find("IsViewable") != std::string::npos;
    }

    // Cores used and frames drawn over the sampling window.
    void Sample(double* cores, uint64_t* frames) const {
        uint64_t swaps = Swaps(), ns = ProcessorNs(program_->pid());
        Clock::time_point from = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(CpuSampleSeconds));
        double wall = std::chrono::duration<double>(Clock::now() - from).count();
        *cores = double(ProcessorNs(program_->pid()) - ns) / 1e9 / wall;
        *frames = Swaps() - swaps;
    }

    // Seen again: it draws frames at once.
    void ExpectFramesWithinASecond(const char* how) {
        uint64_t from = Swaps();
        Clock::time_point shown = Clock::now();
        EXPECT_TRUE(WaitUntil([&] { return Swaps() >= from + ResumeFrames; }, ResumeSeconds))
            << "no " << ResumeFrames << " frames within a second of being " << how << ": "
            << Swaps() - from << " after "
            << std::chrono::duration<double>(Clock::now() - shown).count() << " s";
    }

    // The figures go to the test's log, for the performance page.
    void Report(const char* state, double cores, uint64_t frames) const {
        printf("%s: %.3f cores, %llu frames in %.0f s\n", state, cores,
               static_cast<unsigned long long>(frames), CpuSampleSeconds);
    }

    std::string oldDisplay_, probe_, window_;
    pid_t server_ = -1, manager_ = -1, cover_ = -1;
    std::unique_ptr<Program> program_;
};

} // namespace

TEST_F(Idle, MinimisedItDrawsNothingAndResumesAtOnceWhenShown) {
    double cores = 0;
    uint64_t frames = 0;
    Sample(&cores, &frames);
    Report("visible", cores, frames);
    EXPECT_GT(frames, 5u);

    ASSERT_EQ(RunCommand("xdotool windowminimize " + window_), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(); }, 10)) << "openbox did not minimise it";
    Sample(&cores, &frames);
    Report("minimised", cores, frames);
    EXPECT_LT(cores, MostIdleCores);
    EXPECT_LE(frames, 1u); // a frame already under way may still be swapped

    ASSERT_EQ(RunCommand("xdotool windowactivate " + window_), 0);
    ExpectFramesWithinASecond("shown");
    EXPECT_TRUE(program_->Running());
}

TEST_F(Idle, CoveredByAFullScreenWindowItDrawsNothingAndResumesWhenUncovered) {
    // A window the manager leaves alone (it has no name then), over the whole screen.
    cover_ = Spawn("xlogo -xrm '*overrideRedirect: true' -geometry 1024x768+0+0 2>/dev/null");
    // Covered: its frames stop once freeglut hears of it, and stay stopped
    // for longer than a frame takes on a loaded software renderer.
    uint64_t last = Swaps();
    Clock::time_point since = Clock::now();
    ASSERT_TRUE(WaitUntil(
        [&] {
            uint64_t now = Swaps();
            if (now != last || waitpid(cover_, nullptr, WNOHANG) != 0) since = Clock::now();
            last = now;
            return Clock::now() - since > std::chrono::milliseconds(StillMs);
        },
        10))
        << "it kept drawing while covered, or the covering window did not show";
    double cores = 0;
    uint64_t frames = 0;
    Sample(&cores, &frames);
    Report("covered", cores, frames);
    EXPECT_LT(cores, MostIdleCores);
    EXPECT_LE(frames, 1u);

    Stop(cover_);
    cover_ = -1;
    ExpectFramesWithinASecond("uncovered");
}

// The countdown falls by frame step; with no frame drawn it must fall by the
// time that passes instead, or the run never ends while minimised.
TEST_F(Idle, EscapeThenMinimisedStillEndsOnTime) {
    Clock::time_point pressed = Clock::now();
    program_->Key("Escape");
    ASSERT_EQ(RunCommand("xdotool windowminimize " + window_), 0);
    int status = -1;
    ASSERT_TRUE(program_->WaitExit(10, &status)) << "still running, minimised, 10 s after Escape";
    double seconds = std::chrono::duration<double>(Clock::now() - pressed).count();
    printf("Escape, then minimised: ended %.2f s after the key\n", seconds);
    EXPECT_EQ(status, 0);
    EXPECT_GT(seconds, 1.0); // the countdown ran, not a crash
    EXPECT_LT(seconds, 5.0); // about 1.8 s, with room for a loaded machine
}
