// The whole program as a person uses it: real key and mouse events on the
// test X server, and what reaches the screen.
#include <cstdlib>
#include <gtest/gtest.h>

#include "e2e.h"

namespace {

struct Box {
    int x0, y0, x1, y1; // screen pixels from the top left, end exclusive
};

// The sheet's plain orange (0.8, 0.5, 0.1).
bool IsOrange(const Screen& s, int x, int y) {
    const uint8_t* p = s.At(x, y);
    return std::abs(p[0] - 204) <= 3 && std::abs(p[1] - 128) <= 3 && std::abs(p[2] - 25) <= 3;
}

int CountOrange(const Screen& s, Box b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; y++)
        for (int x = b.x0; x < b.x1; x++)
            n += IsOrange(s, x, y);
    return n;
}

// Pixels that are orange in one screen and not in the other.
int OrangeChange(const Screen& a, const Screen& b) {
    int n = 0;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++)
            n += IsOrange(a, x, y) != IsOrange(b, x, y);
    return n;
}

int CountLit(const Screen& s, Box b) {
    return s.CountLit(b.x0, b.y0, b.x1, b.y1);
}

void SaveForDocs(const Screen& s, const char* name) {
    if (std::getenv("ONDREL_SCREENSHOTS")) s.SavePng(std::string(ONDREL_DOCS) + "/" + name);
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(program.WaitForFullScreen(&width, &height)); }

    // Waits until the title caption is over (6 s of run time), so that only
    // the scene and the overlay texts under test are on screen.
    void PastCaption() { program.Sleep(7.0); }

    // Grabs until the check holds, since a key takes effect at the next frame.
    bool GrabUntil(const std::function<bool(const Screen&)>& check, Screen* last = nullptr) {
        return WaitUntil(
            [&] {
                Screen s = program.Grab();
                if (last) *last = s;
                return s.width > 0 && check(s);
            },
            20);
    }

    Program program;
    int width = 0, height = 0;
};

} // namespace

// The hint at the top left and the caption in the lower left during the first seconds.
TEST_F(ProgramTest, StartupHintAndCaption) {
    program.Key("u"); // no stars, so that only text is lit outside the sheet
    Box hint{10, 0, 300, 30};
    // Left of the sheet, below the middle: the caption's first letters stand there.
    Box caption{0, height * 6 / 10, 220, height};
    Screen early;
    ASSERT_TRUE(GrabUntil([&](const Screen& s) { return CountLit(s, caption) > 200; }, &early));
    EXPECT_GT(CountLit(early, hint), 100);
    PastCaption();
    Screen late = program.Grab();
    EXPECT_EQ(CountLit(late, caption), 0);
    EXPECT_EQ(CountLit(late, hint), 0); // the messages have expired too
}

TEST_F(ProgramTest, UniverseKeyHidesAndShowsTheStars) {
    PastCaption();
    Box left{0, 40, width / 4, height}, right{width * 3 / 4, 40, width, height};
    auto stars = [&](const Screen& s) { return CountLit(s, left) + CountLit(s, right); };
    Screen s = program.Grab();
    SaveForDocs(s, "screenshot.png");
    EXPECT_GT(stars(s), 50);
    program.Key("u");
    EXPECT_TRUE(GrabUntil([&](const Screen& g) { return stars(g) == 0; }));
    program.Key("u");
    EXPECT_TRUE(GrabUntil([&](const Screen& g) { return stars(g) > 50; }));
}

TEST_F(ProgramTest, TexturesKeyTurnsTheSheetOrangeAndPolyModeThinsIt) {
    Box centre{width / 4, height / 4, width * 3 / 4, height * 3 / 4};
    program.Key("p"); // hold the sheet still so that the modes compare
    EXPECT_LT(CountOrange(program.Grab(), centre), 50);
    program.Key("t");
    Screen filled;
    ASSERT_TRUE(GrabUntil([&](const Screen& s) { return CountOrange(s, centre) > 5000; }, &filled));
    int polygons = CountOrange(filled, centre);
    program.Key("w");
    Screen lines;
    ASSERT_TRUE(
        GrabUntil([&](const Screen& s) { return CountOrange(s, centre) < polygons / 2; }, &lines));
    int wire = CountOrange(lines, centre);
    EXPECT_GT(wire, 500);
    program.Key("w");
    EXPECT_TRUE(GrabUntil([&](const Screen& s) { return CountOrange(s, centre) < wire / 2; }));
}

// Six presses give letterbox 6: bars of 30 % of the height at the top and bottom.
TEST_F(ProgramTest, LetterboxBars) {
    for (int i = 0; i < 6; i++)
        program.Key("l");
    PastCaption();
    int bar = int(0.3 * height);         // rows below the view, from the bottom
    int top = int((1.0 - 0.3) * height); // first row of the top bar, from the bottom
    int topBarEnd = height - top;        // rows [0, topBarEnd) from the top
    // Smoothed points of size 2 centred in the view may spill one row into a bar.
    const int spill = 2;
    Screen s = program.Grab();
    EXPECT_EQ(CountLit(s, {0, 30, width, topBarEnd - spill}), 0);
    EXPECT_EQ(CountLit(s, {0, height - bar + spill, width, height}), 0);
    EXPECT_GT(CountLit(s, {0, topBarEnd, width, height - bar}), 100);
}

TEST_F(ProgramTest, HelpPageComesAndGoes) {
    program.Key("u");
    PastCaption();
    Box text{20, 60, width / 4, height - 200};
    EXPECT_EQ(CountLit(program.Grab(), text), 0);
    program.Key("question");
    Screen help;
    ASSERT_TRUE(GrabUntil([&](const Screen& s) { return CountLit(s, text) > 2000; }, &help));
    program.Key("u"); // the stars back for the picture
    program.Sleep(0.5);
    SaveForDocs(program.Grab(), "help.png");
    program.Key("u");
    program.Key("question");
    EXPECT_TRUE(GrabUntil([&](const Screen& s) { return CountLit(s, text) == 0; }));
}

TEST_F(ProgramTest, ClockKeyShowsTheReadoutTopRight) {
    program.Key("u");
    PastCaption();
    Box readout{width - 120, 0, width, 30};
    EXPECT_EQ(CountLit(program.Grab(), readout), 0);
    program.Key("c");
    EXPECT_TRUE(GrabUntil([&](const Screen& s) { return CountLit(s, readout) > 100; }));
    program.Key("c");
    EXPECT_TRUE(GrabUntil([&](const Screen& s) { return CountLit(s, readout) == 0; }));
}

// Hyperspace stops clearing, so the moving stars leave trails.
TEST_F(ProgramTest, SpaceLeavesTrails) {
    PastCaption();
    Box field{0, 40, width, height};
    int normal = CountLit(program.Grab(), field);
    program.Key("space");
    EXPECT_TRUE(GrabUntil([&](const Screen& s) { return CountLit(s, field) > normal * 3 / 2; }));
}

// With the motion paused, only the drag turns the sheet.
TEST_F(ProgramTest, LeftDragTurnsTheWorldRightDragDoesNot) {
    program.Key("p");
    program.Key("t");
    Box all{0, 0, width, height};
    Screen still;
    ASSERT_TRUE(GrabUntil([&](const Screen& s) { return CountOrange(s, all) > 5000; }, &still));
    int area = CountOrange(still, all);

    program.MouseMove(width / 2, height / 2);
    program.MouseDown(3);
    program.MouseMove(width / 2 + 300, height / 2 + 200);
    program.Sleep(1.0);
    Screen rightDrag = program.Grab();
    program.MouseUp(3);
    EXPECT_LT(OrangeChange(rightDrag, still), area / 50);

    // 300 and 200 pixels off the centre turn the world by 60 and 40 degrees.
    program.MouseMove(width / 2, height / 2);
    program.MouseDown(1);
    program.MouseMove(width / 2 + 300, height / 2 + 200);
    EXPECT_TRUE(GrabUntil([&](const Screen& s) { return OrangeChange(s, still) > area / 2; }));
    program.MouseUp(1);
    EXPECT_TRUE(GrabUntil([&](const Screen& s) { return OrangeChange(s, still) < area / 50; }));
}

TEST_F(ProgramTest, EscapeEndsTheRunWithStatusZero) {
    program.Key("Escape");
    program.Sleep(1.0); // the countdown takes at least 1.8 s of frame time
    EXPECT_TRUE(program.Running());
    int status = -1;
    ASSERT_TRUE(program.WaitExit(60, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(program.Output(), "");
}

TEST_F(ProgramTest, ResetDuringTheCountdownKeepsItRunning) {
    program.Key("Escape");
    program.Key("r");
    program.Sleep(5.0);
    EXPECT_TRUE(program.Running());
}
