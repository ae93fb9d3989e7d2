// The GL calls of a whole run, recorded with apitrace: Init's fixed set-up in
// its order, the order of one frame, and the release on the way out; and the
// size a preview's pictures are uploaded at.
#include <algorithm>
#include <sstream>
#include <gtest/gtest.h>

#include "e2e.h"
#include "host_window.h"

namespace {

struct Call {
    std::string name; // glEnable
    std::string args; // cap = GL_BLEND
};

// Parses `apitrace dump`: "<number> <name>(<args>)[ = result]" per line.
std::vector<Call> ReadTrace(const std::string& dump) {
    std::vector<Call> calls;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        size_t space = line.find(' '), open = line.find('(');
        if (space == std::string::npos || open == std::string::npos || open < space) continue;
        if (line.find("// fake") != std::string::npos) continue; // the tracer's own calls
        size_t close = line.rfind(')');
        calls.push_back({line.substr(space + 1, open - space - 1),
                         line.substr(open + 1, close == std::string::npos ? 0 : close - open - 1)});
    }
    return calls;
}

std::string Show(const Call& c) {
    return c.name + "(" + c.args + ")";
}

// Finds each expected call (name, and text its arguments contain) in order,
// starting at `from`; returns the index after the last, or -1 with the miss.
long FindInOrder(const std::vector<Call>& calls, size_t from,
                 const std::vector<std::pair<std::string, std::string>>& expected,
                 std::string* missing) {
    size_t at = from;
    for (const auto& e : expected) {
        while (at < calls.size() &&
               !(calls[at].name == e.first && calls[at].args.find(e.second) != std::string::npos))
            at++;
        if (at == calls.size()) {
            *missing = e.first + "(" + e.second + ")";
            return -1;
        }
        at++;
    }
    return long(at);
}

class TraceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
#ifdef ONDREL_SANITIZED
        return; // the tracer cannot be preloaded ahead of the sanitizer runtime
#endif
        Program program(true, {"apitrace", "trace", "--output=run.trace"});
        ASSERT_TRUE(program.WaitForWindow());
        program.Sleep(1.5);
        program.Key("Escape");
        int status = -1;
        ASSERT_TRUE(program.WaitExit(60, &status));
        ASSERT_EQ(status, 0);
        std::string dump;
        RunCommand("apitrace dump --color=never " + program.folder() + "/run.trace", &dump);
        calls = new std::vector<Call>(ReadTrace(dump));
    }
    static void TearDownTestSuite() {
        delete calls;
    }

    void SetUp() override {
#ifdef ONDREL_SANITIZED
        GTEST_SKIP() << "no tracing in the sanitizer build";
#endif
        ASSERT_TRUE(calls && !calls->empty());
    }

    // Indices of the buffer swaps, which end the frames.
    static std::vector<size_t> Swaps() {
        std::vector<size_t> swaps;
        for (size_t i = 0; i < calls->size(); i++)
            if ((*calls)[i].name == "glXSwapBuffers") swaps.push_back(i);
        return swaps;
    }

    static std::vector<Call>* calls;
};

std::vector<Call>* TraceTest::calls = nullptr;

} // namespace

TEST_F(TraceTest, InitSetsUpInOrder) {
    std::string missing;
    long end = FindInOrder(*calls, 0,
                           {{"glClearColor", "red = 0, green = 0, blue = 0, alpha = 1"},
                            {"glClearColor", "alpha = 1"},
                            {"glPolygonMode", "GL_FILL"},
                            {"glMatrixMode", "GL_PROJECTION"},
                            {"glMatrixMode", "GL_MODELVIEW"},
                            {"glEnable", "GL_COLOR_MATERIAL"},
                            {"glColorMaterial", "GL_FRONT_AND_BACK, mode = GL_AMBIENT_AND_DIFFUSE"},
                            {"glLightModeli", "GL_LIGHT_MODEL_LOCAL_VIEWER, param = 1"},
                            {"glMateriali", "GL_SHININESS, param = 30"},
                            {"glShadeModel", "GL_SMOOTH"},
                            {"glBlendFunc", "GL_SRC_ALPHA, dfactor = GL_ONE_MINUS_SRC_ALPHA"},
                            {"glAlphaFunc", "GL_GREATER, ref = 0"},
                            {"glDisable", "GL_DITHER"},
                            {"glEnable", "GL_POINT_SMOOTH"},
                            {"glGenLists", "range = 1"},
                            {"glNewList", "GL_COMPILE"},
                            {"glBegin", "GL_POINTS"},
                            {"glEndList", ""},
                            {"glTexImage2D", "width = 128, height = 128"},
                            {"glTexImage2D", "width = 128, height = 128"},
                            {"glTexImage2D", "width = 128, height = 128"}},
                           &missing);
    EXPECT_GE(end, 0) << "missing " << missing;
    // Nothing is drawn or swapped before Init has set everything up.
    std::vector<size_t> swaps = Swaps();
    ASSERT_FALSE(swaps.empty());
    EXPECT_LT(end, long(swaps[0]));

    // The star list: one colour and one vertex per star, 1,000 stars.
    auto begin = std::find_if(calls->begin(), calls->end(),
                              [](const Call& c) { return c.name == "glNewList"; });
    auto finish =
        std::find_if(begin, calls->end(), [](const Call& c) { return c.name == "glEndList"; });
    EXPECT_EQ(std::count_if(begin, finish, [](const Call& c) { return c.name == "glColor3f"; }),
              1000);
    EXPECT_EQ(std::count_if(begin, finish, [](const Call& c) { return c.name == "glVertex3d"; }),
              1000);
}

// A frame well into the run: view, clearing, the two star passes, the sheet
// as one batch of 900 quads, then the overlay.
TEST_F(TraceTest, FrameOrder) {
    std::vector<size_t> swaps = Swaps();
    ASSERT_GE(swaps.size(), 4u);
    size_t from = swaps[swaps.size() / 2], to = swaps[swaps.size() / 2 + 1];
    std::vector<Call> frame(calls->begin() + long(from) + 1, calls->begin() + long(to));
    std::string missing;
    long end = FindInOrder(frame, 0,
                           {{"glPolygonMode", "GL_FRONT_AND_BACK"},
                            {"glViewport", "x = 0"},
                            {"glMatrixMode", "GL_PROJECTION"},
                            {"glMatrixMode", "GL_MODELVIEW"},
                            {"glRotatef", "x = 1, y = 0, z = 0"},
                            {"glRotatef", "x = 0, y = 1, z = 0"},
                            {"glClear", "GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT"},
                            {"glPushMatrix", ""},
                            {"glRotatef", "x = 0, y = 1, z = 0"},
                            {"glRotatef", "x = 1, y = 0, z = 0"},
                            {"glRotatef", "x = 0, y = 0, z = 1"},
                            {"glEnable", "GL_BLEND"},
                            {"glPointSize", "size = 1"},
                            {"glCallList", ""},
                            {"glRotatef", "angle = 120, x = 0, y = 1, z = 0"},
                            {"glPointSize", "size = 2"},
                            {"glCallList", ""},
                            {"glPopMatrix", ""},
                            {"glEnable", "GL_DEPTH_TEST"},
                            {"glBegin", "GL_QUADS"},
                            {"glEnd", ""},
                            {"glDisable", "GL_DEPTH_TEST"}},
                           &missing);
    EXPECT_GE(end, 0) << "missing " << missing;
    // glutSwapBuffers flushes first. (The tracer does not record glGetError.)
    EXPECT_EQ(frame.back().name, "glFlush") << Show(frame.back());

    auto quads = std::find_if(frame.begin(), frame.end(), [](const Call& c) {
        return c.name == "glBegin" && c.args.find("GL_QUADS") != std::string::npos;
    });
    auto quadsEnd =
        std::find_if(quads, frame.end(), [](const Call& c) { return c.name == "glEnd"; });
    EXPECT_EQ(std::count_if(quads, quadsEnd, [](const Call& c) { return c.name == "glVertex3f"; }),
              3600);
    // One normal after glBegin, then one before each quad.
    EXPECT_EQ(std::count_if(quads, quadsEnd, [](const Call& c) { return c.name == "glNormal3f"; }),
              901);
}

// Escape's countdown ends with the release of the star list and the three textures.
TEST_F(TraceTest, ShutdownReleasesListAndTextures) {
    std::vector<size_t> swaps = Swaps();
    ASSERT_FALSE(swaps.empty());
    std::vector<Call> tail(calls->begin() + long(swaps.back()) + 1, calls->end());
    std::string missing;
    EXPECT_GE(FindInOrder(tail, 0, {{"glDeleteLists", "range = 1"}, {"glDeleteTextures", "n = 3"}},
                          &missing),
              0)
        << "missing " << missing;
}

// A preview decodes its pictures for its box: 152 x 112, as Windows' preview,
// takes 256 x 256 textures. The size is the host's, which the window takes as
// it is made, not GLUT's 640 x 480 before its first reshape (that would give
// 1024).
TEST(PreviewTrace, APreviewsPicturesAreAsLargeAsItsBoxNeeds) {
#ifdef ONDREL_SANITIZED
    GTEST_SKIP() << "no tracing in the sanitizer build";
#endif
    HostWindow host(10, 10, 152, 112);
    ASSERT_TRUE(host.Ready());
    Program program(true, {"apitrace", "trace", "--output=run.trace"},
                    {"--window-id", HexWindowId(host.id()), "--delay", "50000", "--picture",
                     std::string(ONDREL_ASSETS) + "/tiskcolor128.bmp"});
    // apitrace writes the calls out at each swap.
    std::vector<Call> calls;
    auto uploads = [&] {
        std::vector<std::string> sizes;
        for (const Call& c : calls)
            if (c.name == "glTexImage2D") sizes.push_back(c.args);
        return sizes;
    };
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::string dump;
            RunCommand("apitrace dump --color=never " + program.folder() + "/run.trace 2>/dev/null",
                       &dump);
            calls = ReadTrace(dump);
            return uploads().size() >= 4; // the font, the built-in two, the picture
        },
        60));
    host.Destroy();
    int status = -1;
    ASSERT_TRUE(program.WaitExit(20, &status));
    EXPECT_EQ(status, 0);
    std::vector<std::string> sizes = uploads();
    EXPECT_NE(sizes[3].find("width = 256, height = 256"), std::string::npos) << sizes[3];
}
