// The Windows zip as a user gets it, run under Wine on the test X server:
// unpacked into a folder whose name has letters inside and outside the ANSI
// code page, the program started from another working directory goes full
// screen, draws the hint with the font found beside it, animates, answers a
// key and quits on Escape; its options reach a pipe; the executable stands
// alone and carries its icon and version.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "e2e.h"
#include "preview_x11.h"

namespace fs = std::filesystem;

namespace {

const std::string FolderName = "ondrel-" ONDREL_VERSION "-win64";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'"; // no path here holds a quote
}

// The zip unpacked once for the whole run; removed at exit.
struct Unpacked {
    std::string root;     // the folder named with letters from both sides of the code page
    std::string exe;      // .../ondrel-<version>-win64/ondrel.exe
    std::string launcher; // runs it under Wine, its standard error into stderr.txt
    std::string saver;    // the same for ondrel.scr, with the Wine channels WINE_CHANNELS asks for
    bool ok = false;

    Unpacked() {
        try {
            base = MakeTempFolder("ondrel-windows-");
        } catch (const std::exception&) {
            return; // ok stays false: every test stops at its check
        }
        root = base + "/Jürgen-Юрий";
        fs::create_directory(root);
        exe = root + "/" + FolderName + "/ondrel.exe";
        launcher = base + "/run-ondrel";
        std::ofstream script(launcher);
        script << "#!/bin/sh\n"
               << "# exec: the test's process is the program's, for its exit status\n"
               << "exec wine " << Quoted(exe) << " \"$@\" 2>stderr.txt\n";
        script.close();
        fs::permissions(launcher, fs::perms::owner_all);
        saver = base + "/run-saver";
        std::ofstream saverScript(saver);
        saverScript << "#!/bin/sh\n"
                    << "WINEDEBUG=${WINE_CHANNELS:-$WINEDEBUG} exec wine "
                    << Quoted(root + "/" + FolderName + "/ondrel.scr") << " \"$@\" 2>stderr.txt\n";
        saverScript.close();
        fs::permissions(saver, fs::perms::owner_all);
        ok = RunCommand("unzip -q " + Quoted(ONDREL_WINDOWS_ZIP) + " -d " + Quoted(root)) == 0 &&
             fs::exists(exe);
    }
    ~Unpacked() {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    std::string base;
};

const Unpacked& Package() {
    static Unpacked unpacked;
    return unpacked;
}

// Wine's freeglut hands the X display's name to CreateDC, which fails with
// one message of two lines; anything else on standard error is a fault.
void ExpectOnlyTheCreateDcMessage(const std::string& errors) {
    std::istringstream lines(errors);
    std::string line;
    int createDc = 0;
    while (std::getline(lines, line)) {
        if (line.find("fgPlatformInitialize: CreateDC failed") != std::string::npos) {
            ++createDc;
            continue;
        }
        if (line.find("caused by a bad '-display' parameter") != std::string::npos) continue;
        ADD_FAILURE() << "unexpected on standard error: " << line;
    }
    EXPECT_LE(createDc, 1);
}

int Differing(const Screen& a, const Screen& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); i += 3)
        n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return n;
}

} // namespace

TEST(WindowsPackage, HoldsOneFolderWithTheProgramPicturesAndDocuments) {
    std::string listing;
    ASSERT_EQ(RunCommand("unzip -Z1 " + Quoted(ONDREL_WINDOWS_ZIP), &listing), 0);
    std::set<std::string> entries;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (line.back() != '/') entries.insert(line);
    std::set<std::string> expected;
    for (const char* file :
         {"ondrel.exe", "ondrel.scr", "font.bmp", "morvash128.bmp", "tiskcolor128.bmp", "README.md",
          "CHANGELOG.md", "LICENSE", "FONT-LICENSE"})
        expected.insert(FolderName + "/" + file);
    // The README's pages beside it, so its links hold in the unpacked folder.
    for (const auto& page : fs::directory_iterator(ONDREL_DOCS))
        if (page.path().extension() == ".md")
            expected.insert(FolderName + "/docs/" + page.path().filename().string());
    EXPECT_EQ(entries, expected);
    ASSERT_TRUE(Package().ok);
    for (const char* picture : {"font.bmp", "morvash128.bmp", "tiskcolor128.bmp"})
        EXPECT_EQ(ReadFile(Package().root + "/" + FolderName + "/" + picture),
                  ReadFile(std::string(ONDREL_ASSETS) + "/" + picture))
            << picture;
}

// Nothing to install beside it: every DLL it imports comes with Windows.
TEST(WindowsPackage, ProgramIsAStandAloneWindowProgramWithIconAndVersion) {
    ASSERT_TRUE(Package().ok);
    std::string headers;
    ASSERT_EQ(RunCommand("x86_64-w64-mingw32-objdump -p " + Quoted(Package().exe), &headers), 0);
    // SHELL32 and ole32: the screensaver's folder picker.
    const std::set<std::string> system = {
        "ADVAPI32.dll", "GDI32.dll",  "GLU32.dll", "KERNEL32.dll", "msvcrt.dll",
        "OPENGL32.dll", "USER32.dll", "WINMM.dll", "SHELL32.dll",  "ole32.dll"};
    std::istringstream lines(headers);
    int imports = 0;
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find("DLL Name: ");
        if (at == std::string::npos) continue;
        ++imports;
        std::string name = line.substr(at + 10);
        EXPECT_TRUE(system.count(name)) << "imports " << name;
    }
    EXPECT_GE(imports, 3);
    EXPECT_NE(headers.find("(Windows GUI)"), std::string::npos) << "a console program";
    // freeglut gives its window the group icon named GLUT_ICON; type 16 is the version.
    EXPECT_NE(headers.find("]: GLUT_ICON,"), std::string::npos);
    EXPECT_NE(headers.find("Entry: ID: 0x000010,"), std::string::npos);
    std::string binary = ReadFile(Package().exe);
    std::u16string version = u"ProductVersion";
    version += u'\0';
    version += u"" ONDREL_VERSION;
    std::string versionBytes(reinterpret_cast<const char*>(version.data()), version.size() * 2);
    EXPECT_NE(binary.find(versionBytes), std::string::npos) << "no version resource";
}

// ondrel.scr is the same program, with the name Windows lists it by: string 1,
// stored in the first block of 16 as its length and its UTF-16 letters after
// the empty string 0.
TEST(WindowsPackage, TheScreensaverCarriesItsNameIconAndVersion) {
    ASSERT_TRUE(Package().ok);
    std::string saver = Package().root + "/" + FolderName + "/ondrel.scr";
    std::string headers;
    ASSERT_EQ(RunCommand("x86_64-w64-mingw32-objdump -p " + Quoted(saver), &headers), 0);
    EXPECT_NE(headers.find("(Windows GUI)"), std::string::npos) << "a console program";
    EXPECT_NE(headers.find("]: GLUT_ICON,"), std::string::npos);
    EXPECT_NE(headers.find("Entry: ID: 0x000010,"), std::string::npos) << "no version";
    EXPECT_NE(headers.find("Entry: ID: 0x000006,"), std::string::npos) << "no string table";
    std::u16string name = u"";
    name += u'\0';
    name += u'\6';
    name += u"Ondrel";
    std::string nameBytes(reinterpret_cast<const char*>(name.data()), name.size() * 2);
    EXPECT_NE(ReadFile(saver).find(nameBytes), std::string::npos) << "no description string 1";
}

// A window program's options still reach the pipe it was started with.
TEST(WindowsProgram, VersionAndHelpReachAPipe) {
    ASSERT_TRUE(Package().ok);
    std::string output;
    ASSERT_EQ(RunCommand("cd /tmp && wine " + Quoted(Package().exe) + " --version", &output), 0);
    // Standard output is in text mode on Windows: each line ends in CR LF.
    EXPECT_EQ(output, "ondrel " ONDREL_VERSION "\r\n");
    ASSERT_EQ(RunCommand("cd /tmp && wine " + Quoted(Package().exe) + " --help", &output), 0);
    EXPECT_EQ(output.rfind("Usage: ondrel [OPTION]... [GLUT option]...\r\n", 0), 0u) << output;
}

TEST(WindowsProgram, RunsFullScreenFromAnotherFolderAndQuitsOnEscape) {
    ASSERT_TRUE(Package().ok);
    Program program(Package().launcher, [](const std::string&) {}); // a folder without pictures
    ASSERT_TRUE(program.WaitForFullScreen());

    // The hint stays for 3 s of run time: judge it as soon as it is drawn.
    Screen hint;
    ASSERT_TRUE(WaitUntil(
        [&] {
            hint = program.Grab();
            return hint.width > 0 && hint.CountLit(0, 0, TextBoxX1, TextBoxY1) > 1000;
        },
        20))
        << "no start-up hint";
    ExpectGlyphs(hint, "the start-up hint");

    // The frame clock runs: the scene moves from one second to the next.
    Screen before = program.Grab();
    program.Sleep(1.0);
    Screen after = program.Grab();
    EXPECT_GT(Differing(before, after), 1000);

    // With the stars gone and the hint expired the top left is dark, until
    // a key's message appears there.
    program.Key("u");
    ASSERT_TRUE(
        WaitUntil([&] { return program.Grab().CountLit(0, 0, TextBoxX1, TextBoxY1) == 0; }, 20));
    program.Key("p");
    Screen message;
    ASSERT_TRUE(WaitUntil(
        [&] {
            message = program.Grab();
            return message.CountLit(0, 0, TextBoxX1, TextBoxY1) > 1000;
        },
        20))
        << "no message for the key";
    ExpectGlyphs(message, "the key's message");

    // ondrel.exe keeps its own keys: Escape starts the 1.8 s countdown.
    program.Key("Escape");
    auto escaped = std::chrono::steady_clock::now();
    int status = -1;
    ASSERT_TRUE(program.WaitExit(20, &status));
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - escaped).count(),
              1.5)
        << "ended before the countdown";
    EXPECT_EQ(status, 0);
    ExpectOnlyTheCreateDcMessage(ReadFile(program.folder() + "/stderr.txt"));
    EXPECT_EQ(program.Output(), "");
}

// ---- ondrel.scr, as Windows starts a screensaver

namespace {

// Reads one line from `fd` within `seconds`; false at the end or on time out.
bool ReadLine(int fd, std::string* line, double seconds = 30) {
    line->clear();
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char c;
    while (std::chrono::steady_clock::now() < end) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval wait{0, 100000};
        if (select(fd + 1, &set, nullptr, nullptr, &wait) <= 0) continue;
        if (read(fd, &c, 1) != 1) return false;
        if (c == '\n') return true;
        if (c != '\r') *line += c;
    }
    return false;
}

// tests/windows/preview_host.cpp under Wine: a window to hold the preview,
// and the test's eyes on the Windows side.
class PreviewHost {
  public:
    PreviewHost(int width, int height) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::string w = std::to_string(width), h = std::to_string(height);
            execlp("wine", "wine", ONDREL_PREVIEW_HOST, w.c_str(), h.c_str(), nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
        ReadLine(from_, &handle);
    }
    ~PreviewHost() {
        if (pid_ <= 0) return;
        close(to_); // its input ends: it ends
        int status;
        if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 10)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        close(from_);
    }
    // Sends a command; returns the lines of its answer up to the one starting with `last`.
    std::vector<std::string> Ask(const std::string& command, const std::string& last) {
        std::string text = command + "\n";
        std::vector<std::string> lines;
        if (write(to_, text.data(), text.size()) != ssize_t(text.size())) return lines;
        std::string line;
        while (ReadLine(from_, &line)) {
            lines.push_back(line);
            if (line.rfind(last, 0) == 0) break;
        }
        return lines;
    }
    std::string handle; // its window's handle, in decimal

  private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

struct Child {
    long process, x, y, width, height, visible;
};
std::vector<Child> Children(PreviewHost& host) {
    std::vector<Child> children;
    for (const std::string& line : host.Ask("children", "end")) {
        Child c;
        if (sscanf(line.c_str(), "child %ld %ld %ld %ld %ld %ld", &c.process, &c.x, &c.y, &c.width,
                   &c.height, &c.visible) == 6)
            children.push_back(c);
    }
    return children;
}

Screen GrabDrawable(XWatch& x, unsigned long window) {
    Screen s;
    x.Grab(window, &s.width, &s.height, &s.rgb);
    return s;
}

std::unique_ptr<Program> StartSaver(const std::vector<std::string>& arguments) {
    std::vector<std::string> wrapper = {Package().saver};
    wrapper.insert(wrapper.end(), arguments.begin(), arguments.end() - 1);
    return std::make_unique<Program>(
        arguments.back(), [](const std::string&) {}, wrapper);
}

int RunSaver(const std::string& arguments) {
    return RunCommand("cd /tmp && " + Package().saver + " " + arguments + " >/dev/null 2>&1");
}

const std::string SettingsKey = "'HKCU\\Software\\Ondrel\\Screensaver'";

void SetRegistry(const std::string& name, const std::string& type, const std::string& data) {
    ASSERT_EQ(RunCommand("wine reg add " + SettingsKey + " /v " + name + " /t " + type + " /d " +
                         data + " /f >/dev/null 2>&1"),
              0);
}

std::string QueryRegistry() {
    std::string output;
    RunCommand("wine reg query " + SettingsKey + " 2>/dev/null", &output);
    return output;
}

// The screensaver's window over the whole screen: its pointer is put in the
// middle first, where the screensaver first sees it.
std::unique_ptr<Program> StartScreensaver() {
    RunCommand("xdotool mousemove 512 384");
    auto saver = StartSaver({"/s"});
    return saver->WaitForFullScreen() ? std::move(saver) : nullptr;
}

// Whether freeglut asked Wine for a multisampled pixel format (GLUT_MULTISAMPLE
// goes through wglChoosePixelFormatARB; without it, plain ChoosePixelFormat).
bool AskedForSamples(const Program& program) {
    return ReadFile(program.folder() + "/stderr.txt").find("wglChoosePixelFormatARB") !=
           std::string::npos;
}

int Swaps(const Program& program) {
    std::istringstream lines(ReadFile(program.folder() + "/stderr.txt"));
    int swaps = 0;
    for (std::string line; std::getline(lines, line);)
        swaps += line.find("wglSwapBuffers") != std::string::npos;
    return swaps;
}

// The frame-rate readout stands at the top right.
int ReadoutLit(const Screen& s) {
    return s.CountLit(s.width - TextBoxX1, 0, s.width, TextBoxY1);
}

} // namespace

TEST(WindowsScreensaver, ArgumentsItDoesNotTakeEndItWithStatusOne) {
    ASSERT_TRUE(Package().ok);
    EXPECT_EQ(RunSaver("/x"), 1);
    EXPECT_EQ(RunSaver("/s:5"), 1);
    EXPECT_EQ(RunSaver("/p"), 1);
    EXPECT_EQ(RunSaver("/p 4000000000"), 1) << "no such window";
    EXPECT_EQ(RunSaver("/a 1234"), 0) << "the old password change: nothing to do";
}

TEST(WindowsScreensaver, CoversTheScreenOnTopAndEndsOnAMoveBeyondAJitter) {
    ASSERT_TRUE(Package().ok);
    PreviewHost windows(64, 64); // only to look at the screensaver's window from Windows
    auto saver = StartScreensaver();
    ASSERT_TRUE(saver);
    std::vector<std::string> answer = windows.Ask("saver", "");
    ASSERT_EQ(answer.size(), 1u);
    unsigned long exStyle = 0, style = 0;
    long left, top, right, bottom;
    ASSERT_EQ(sscanf(answer[0].c_str(), "saver %lx %lx %ld %ld %ld %ld", &exStyle, &style, &left,
                     &top, &right, &bottom),
              6)
        << answer[0];
    EXPECT_TRUE(exStyle & 0x8) << "WS_EX_TOPMOST";
    EXPECT_TRUE(exStyle & 0x80) << "WS_EX_TOOLWINDOW: no task bar button";
    EXPECT_EQ(style & 0x00C00000, 0u) << "no caption";
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(right, 1024);
    EXPECT_EQ(bottom, 768);

    XWatch x;
    EXPECT_TRUE(x.ok() && x.PointerInvisible()) << "a cursor over the screensaver";
    Screen before = saver->Grab();
    saver->Sleep(1.0);
    EXPECT_GT(Differing(before, saver->Grab()), 1000) << "not animating";
    // No hint to press a key that would end it: only a few stars there.
    EXPECT_LT(saver->Grab().CountLit(0, 0, TextBoxX1, TextBoxY1), 300);

    saver->MouseMove(513, 384);
    saver->Sleep(0.5);
    saver->MouseMove(511, 386);
    saver->Sleep(1.0);
    ASSERT_TRUE(saver->Running()) << "a jitter of a pixel or two ended it";
    saver->MouseMove(522, 384);
    int status = -1;
    ASSERT_TRUE(saver->WaitExit(2, &status)) << "still running 2 s after a 10-pixel move";
    EXPECT_EQ(status, 0);
}

TEST(WindowsScreensaver, AKeyAClickOrWindowsAskingEndIt) {
    ASSERT_TRUE(Package().ok);
    struct Case {
        const char* what;
        std::function<void(Program&, PreviewHost&)> act;
    };
    const Case cases[] = {
        {"a key", [](Program& p, PreviewHost&) { p.Key("x"); }},
        {"a click", [](Program& p, PreviewHost&) { p.MouseDown(3); }},
        {"WM_CLOSE", [](Program&, PreviewHost& w) { w.Ask("close", "closed"); }},
    };
    PreviewHost windows(64, 64);
    for (const Case& c : cases) {
        auto saver = StartScreensaver();
        ASSERT_TRUE(saver) << c.what;
        c.act(*saver, windows);
        int status = -1;
        ASSERT_TRUE(saver->WaitExit(2, &status)) << c.what << " did not end it";
        EXPECT_EQ(status, 0) << c.what;
        if (strcmp(c.what, "a click") == 0) saver->MouseUp(3);
    }
}

// Inside the host from its first instant: no window of its own is ever mapped
// on the screen (the root's map events catch what polling misses).
TEST(WindowsScreensaver, PreviewDrawsInsideItsHostFollowsItsSizeAndEndsWithIt) {
    ASSERT_TRUE(Package().ok);
    PreviewHost host(320, 240);
    ASSERT_FALSE(host.handle.empty());
    XWatch x;
    ASSERT_TRUE(x.ok());

    auto preview = StartSaver({"/p", host.handle});
    Child child{};
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::vector<Child> children = Children(host);
            if (children.size() != 1) return false;
            child = children[0];
            return child.width == 320 && child.visible == 1;
        },
        30))
        << "no child window in the host";
    EXPECT_NE(child.process, 0);
    EXPECT_EQ(child.x, 0);
    EXPECT_EQ(child.y, 0);
    EXPECT_EQ(child.height, 240);
    EXPECT_EQ(child.visible, 1);

    unsigned long drawable = 0;
    Screen first;
    ASSERT_TRUE(WaitUntil(
        [&] {
            drawable = x.FindPreviewDrawable(320, 240);
            first = drawable ? GrabDrawable(x, drawable) : Screen();
            return first.width == 320 && first.CountLit(0, 0, 320, 240) > 2000;
        },
        30))
        << "nothing drawn in the preview";
    preview->Sleep(1.0);
    EXPECT_GT(Differing(first, GrabDrawable(x, drawable)), 500) << "not animating";

    host.Ask("size 400 300", "sized");
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::vector<Child> children = Children(host);
            return children.size() == 1 && children[0].width == 400 && children[0].height == 300;
        },
        10))
        << "the preview did not follow the host's size";
    ASSERT_TRUE(WaitUntil(
        [&] {
            unsigned long resized = x.FindPreviewDrawable(400, 300);
            return resized && GrabDrawable(x, resized).CountLit(0, 0, 400, 300) > 2000;
        },
        10))
        << "nothing drawn at the new size";

    host.Ask("destroy", "destroyed");
    int status = -1;
    ASSERT_TRUE(preview->WaitExit(5, &status)) << "still running after its host was destroyed";
    EXPECT_EQ(status, 0);

    // Every window mapped on the root meanwhile: only Wine's 1 x 1 holders off the corner.
    EXPECT_EQ(x.MappedTopLevels(), 0) << "a window of the preview's was mapped on the screen";
}

// The settings dialog from the keyboard: OK saves every setting (a time per
// picture out of range keeps it open), Cancel nothing, and it shows what was
// saved; the screensaver then runs with them, and with each setting's
// default where the registry holds garbage, which the dialog shows too.
TEST(WindowsScreensaver, SettingsDialogSavesWithOkAndTheScreensaverFollowsThem) {
    ASSERT_TRUE(Package().ok);
    RunCommand("wine reg delete " + SettingsKey + " /f >/dev/null 2>&1");
    auto openDialog = [] {
        auto dialog = StartSaver({"/c"});
        std::string id;
        bool shown = WaitUntil(
            [&] {
                return RunCommand("xdotool search --onlyvisible --name "
                                  "'^Ondrel Screensaver Settings$' | head -1",
                                  &id) == 0 &&
                       !id.empty();
            },
            30);
        // Without a window manager keys go to the window under the pointer.
        if (shown)
            RunCommand("xdotool mousemove --window " + id.substr(0, id.find('\n')) + " 20 20");
        return shown ? std::move(dialog) : nullptr;
    };

    auto dialog = openDialog();
    ASSERT_TRUE(dialog) << "no settings dialog";
    // The pause's field has the focus, its text selected: typing replaces it.
    // Tab order: the pause, Show frame rate (turned on), Smooth edges (off), the
    // folder, Browse, the time per picture (its text selected as it is reached).
    RunCommand("xdotool type --delay 50 500000 && xdotool key Tab space Tab space Tab && "
               "xdotool type --delay 50 'C:\\Pictures' && xdotool key Tab Tab && "
               "xdotool type --delay 50 0 && xdotool key Return");
    int status = -1;
    EXPECT_FALSE(dialog->WaitExit(3, &status)) << "a time per picture of 0 was taken";
    // The refused field keeps the focus, its text selected.
    RunCommand("xdotool type --delay 50 86400 && xdotool key Return");
    ASSERT_TRUE(dialog->WaitExit(10, &status)) << "OK did not close the dialog";
    EXPECT_EQ(status, 0);
    std::string saved = QueryRegistry();
    EXPECT_NE(saved.find("Delay    REG_DWORD    0x7a120"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ShowFrameRate    REG_DWORD    0x1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Smoothing    REG_DWORD    0x0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PicturesFolder    REG_SZ    C:\\Pictures"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PictureSeconds    REG_DWORD    0x15180"), std::string::npos) << saved;

    // Every field shows what was saved: OK at once saves the same.
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    RunCommand("xdotool key Return");
    ASSERT_TRUE(dialog->WaitExit(10, &status));
    EXPECT_EQ(QueryRegistry(), saved) << "the dialog did not show what was saved";

    dialog = openDialog();
    ASSERT_TRUE(dialog);
    RunCommand("xdotool type --delay 50 7 && xdotool key Tab space Escape");
    ASSERT_TRUE(dialog->WaitExit(10, &status)) << "Escape did not cancel the dialog";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(QueryRegistry(), saved) << "Cancel saved something";

    // Half a second a frame: at most two frames a second, the readout shown.
    setenv("WINE_CHANNELS", "+wgl", 1);
    auto saver = StartScreensaver();
    ASSERT_TRUE(saver);
    ASSERT_TRUE(WaitUntil([&] { return ReadoutLit(saver->Grab()) > 300; }, 10))
        << "no frame-rate readout";
    int first = Swaps(*saver);
    saver->Sleep(3.0);
    int slow = Swaps(*saver) - first;
    EXPECT_LE(slow, 7) << "frames in 3 s at 0.5 s a frame";
    EXPECT_GE(slow, 3);
    EXPECT_FALSE(AskedForSamples(*saver)) << "Smooth edges off, yet a multisampled window";
    saver->Key("x");
    ASSERT_TRUE(saver->WaitExit(5, &status));

    // Garbage: the defaults, no readout and the default pause.
    SetRegistry("Delay", "REG_SZ", "fast");
    SetRegistry("ShowFrameRate", "REG_DWORD", "7");
    SetRegistry("Smoothing", "REG_SZ", "off");
    SetRegistry("PictureSeconds", "REG_DWORD", "86401");
    saver = StartScreensaver();
    ASSERT_TRUE(saver);
    saver->Sleep(1.0);
    EXPECT_LT(ReadoutLit(saver->Grab()), 300) << "a readout from garbage";
    first = Swaps(*saver);
    saver->Sleep(3.0);
    int fast = Swaps(*saver) - first;
    EXPECT_GT(fast, slow + 3) << "the default pause is 20 ms";
    EXPECT_LE(fast, 3 * 50 + 5) << "at most 50 frames a second";
    EXPECT_TRUE(AskedForSamples(*saver)) << "smoothing is on by default";
    saver->Key("x");
    ASSERT_TRUE(saver->WaitExit(5, &status));
    unsetenv("WINE_CHANNELS");

    // The dialog shows the defaults for the garbage, and OK saves them.
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    RunCommand("xdotool key Return");
    ASSERT_TRUE(dialog->WaitExit(10, &status));
    saved = QueryRegistry();
    EXPECT_NE(saved.find("Delay    REG_DWORD    0x4e20"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PictureSeconds    REG_DWORD    0x1e"), std::string::npos) << saved;
    RunCommand("wine reg delete " + SettingsKey + " /f >/dev/null 2>&1");
}

// A wrong option typed in a console: its line reaches the console's standard
// error, as --help's text reaches its standard output. cmd waits for the
// program and hands its exit status on.
TEST(WindowsProgram, AWrongOptionsLineReachesTheConsole) {
    ASSERT_TRUE(Package().ok);
    std::string windowsPath;
    ASSERT_EQ(RunCommand("winepath -w " + Quoted(Package().exe) + " 2>/dev/null", &windowsPath), 0);
    windowsPath = windowsPath.substr(0, windowsPath.find('\n'));
    std::string errors;
    int status = RunCommand("(cd /tmp && wine cmd /c " + Quoted(windowsPath) +
                                " --delay x </dev/null 2>&1 >/dev/null)",
                            &errors);
    EXPECT_NE(errors.find("ondrel: --delay wants microseconds"), std::string::npos) << errors;
    EXPECT_EQ(status, 1);
    std::string output;
    ASSERT_EQ(RunCommand("cd /tmp && wine cmd /c " + Quoted(windowsPath) + " --version </dev/null",
                         &output),
              0);
    EXPECT_NE(output.find("ondrel " ONDREL_VERSION), std::string::npos) << output;
}

// Pictures named with letters outside the ANSI code page, in a folder named so:
// the command line reaches the program as UTF-8 and the folder is listed by name.
TEST(WindowsProgram, ShowsPicturesFromAFolderNamedOutsideTheCodePage) {
    ASSERT_TRUE(Package().ok);
    struct Run {
        const char* option;
        const char* value; // a Windows path, relative to the working directory
        unsigned char colour[3];
    };
    const Run runs[] = {{"--picture", "Юрий-Jürgen\\grün.png", {0, 255, 0}},
                        {"--pictures", "Юрий-Jürgen\\синие", {0, 0, 255}}};
    for (const Run& run : runs) {
        SCOPED_TRACE(std::string(run.option) + " " + run.value);
        Program program("./run-with-pictures", [&](const std::string& folder) {
            fs::create_directories(folder + "/Юрий-Jürgen/синие");
            std::vector<unsigned char> green(32 * 32 * 3), blue(32 * 32 * 3);
            for (size_t i = 0; i < green.size(); i += 3)
                green[i + 1] = 255, blue[i + 2] = 255;
            stbi_write_png((folder + "/Юрий-Jürgen/grün.png").c_str(), 32, 32, 3, green.data(), 96);
            stbi_write_png((folder + "/Юрий-Jürgen/синие/небо.png").c_str(), 32, 32, 3, blue.data(),
                           96);
            std::ofstream script(folder + "/run-with-pictures");
            script << "#!/bin/sh\nexec wine " << Quoted(Package().exe) << " " << run.option << " "
                   << Quoted(run.value) << " 2>stderr.txt\n";
            script.close();
            fs::permissions(folder + "/run-with-pictures", fs::perms::owner_all);
        });
        ASSERT_TRUE(program.WaitForFullScreen());
        int shown = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                Screen s = program.Grab();
                shown = 0;
                for (size_t i = 0; i + 2 < s.rgb.size(); i += 3) {
                    bool match = true;
                    for (int c = 0; c < 3; ++c)
                        match = match && std::abs(int(s.rgb[i + size_t(c)]) - run.colour[c]) < 40;
                    shown += match;
                }
                return shown > 5000;
            },
            30))
            << shown << " pixels of the picture's colour";
        ExpectOnlyTheCreateDcMessage(ReadFile(program.folder() + "/stderr.txt"));
        program.Key("Escape");
        int status = -1;
        ASSERT_TRUE(program.WaitExit(20, &status));
        EXPECT_EQ(status, 0);
    }
}

// The pictures' folder saved in the registry, its name outside the ANSI code
// page, and a time per picture of one second: the screensaver shows both its
// pictures on the sheet, one after the other, well before the default 30 s
// would let the first one change.
TEST(WindowsScreensaver, ShowsThePicturesOfTheSavedFolderForTheSavedTime) {
    ASSERT_TRUE(Package().ok);
    std::string folder = MakeTempFolder("ondrel-saver-pictures-") + "/Юрий-Jürgen";
    fs::create_directories(folder);
    std::vector<unsigned char> green(32 * 32 * 3), blue(32 * 32 * 3);
    for (size_t i = 0; i < green.size(); i += 3)
        green[i + 1] = 255, blue[i + 2] = 255;
    stbi_write_png((folder + "/grün.png").c_str(), 32, 32, 3, green.data(), 96);
    stbi_write_png((folder + "/blau.png").c_str(), 32, 32, 3, blue.data(), 96);
    std::string windowsFolder;
    ASSERT_EQ(RunCommand("winepath -w " + Quoted(folder), &windowsFolder), 0);
    windowsFolder = windowsFolder.substr(0, windowsFolder.find('\n'));
    RunCommand("wine reg delete " + SettingsKey + " /f >/dev/null 2>&1");
    SetRegistry("PicturesFolder", "REG_SZ", Quoted(windowsFolder));
    SetRegistry("PictureSeconds", "REG_DWORD", "1");
    auto saver = StartScreensaver();
    ASSERT_TRUE(saver);
    auto start = std::chrono::steady_clock::now();
    int greenShown = 0, blueShown = 0;
    bool greenSeen = false, blueSeen = false;
    EXPECT_TRUE(WaitUntil(
        [&] {
            Screen s = saver->Grab();
            greenShown = blueShown = 0;
            for (size_t i = 0; i + 2 < s.rgb.size(); i += 3) {
                greenShown += s.rgb[i] < 40 && s.rgb[i + 1] > 215 && s.rgb[i + 2] < 40;
                blueShown += s.rgb[i] < 40 && s.rgb[i + 1] < 40 && s.rgb[i + 2] > 215;
            }
            greenSeen = greenSeen || greenShown > 5000;
            blueSeen = blueSeen || blueShown > 5000;
            return greenSeen && blueSeen;
        },
        40))
        << "green seen: " << greenSeen << ", blue seen: " << blueSeen;
    // From the window's start: the default would keep the first picture 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25))
        << "the pictures changed no sooner than the default time";
    saver->Key("x");
    int status = -1;
    ASSERT_TRUE(saver->WaitExit(5, &status));
    EXPECT_EQ(status, 0);
    RunCommand("wine reg delete " + SettingsKey + " /f >/dev/null 2>&1");
    std::error_code ignored;
    fs::remove_all(fs::path(folder).parent_path(), ignored);
}

// ---- The screen's scale

namespace {

// Windows' scale at 200 %: the registry's LogPixels at 192, restored after.
class SystemDpi {
  public:
    explicit SystemDpi(int dpi) {
        RunCommand("wine reg query " + Key + " /v LogPixels 2>/dev/null", &before_);
        ok = RunCommand("wine reg add " + Key + " /v LogPixels /t REG_DWORD /d " +
                        std::to_string(dpi) + " /f >/dev/null 2>&1") == 0;
    }
    ~SystemDpi() {
        size_t at = before_.find("REG_DWORD");
        if (at == std::string::npos)
            RunCommand("wine reg delete " + Key + " /v LogPixels /f >/dev/null 2>&1");
        else
            RunCommand("wine reg add " + Key + " /v LogPixels /t REG_DWORD /d " +
                       std::to_string(std::stoul(before_.substr(at + 9), nullptr, 0)) +
                       " /f >/dev/null 2>&1");
    }
    bool ok = false;

  private:
    const std::string Key = "'HKCU\\Control Panel\\Desktop'";
    std::string before_;
};

} // namespace

// Aware of each monitor's DPI (its manifest), the program covers the real
// screen and draws its help page at the whole scale, 2: the title "Ondrel"
// at 40 pixels from the left, 60 high, pens 27 apart (20, 30 and 13 at 96
// dpi). The screensaver's preview still fills its box.
TEST(WindowsProgram, DrawsItsTextAtTheSystemsScale) {
    ASSERT_TRUE(Package().ok);
    SystemDpi dpi(192);
    ASSERT_TRUE(dpi.ok);
    Program program(Package().launcher, [](const std::string&) {});
    int width = 0, height = 0;
    ASSERT_TRUE(program.WaitForFullScreen(&width, &height)) << "not over the whole screen";
    EXPECT_EQ(width, 1024);
    program.Key("u"); // no stars: only text in the top left
    program.Key("question");
    // The title alone once the key's message (from 20 pixels) has expired.
    int left = 0, right = 0, top = 0, bottom = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            Screen s = program.Grab();
            left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
            for (int y = 0; y < TextBoxY1 && s.width > 0; y++)
                for (int x = 0; x < TextBoxX1; x++)
                    if (s.Lit(x, y)) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            return right > 0 && left >= 35;
        },
        30))
        << "no help title alone in the top left: ink from " << left;
    EXPECT_NEAR(left, 40, 3);
    EXPECT_NEAR(right, 40 + 5 * 27 + 30, 4);
    // The title's foot at 9 % of the height (69), its glyphs 60 high: the
    // ink of "Ondrel" from 26 a scale above the foot, about 20 a scale tall.
    EXPECT_NEAR(top, 69 - 26 * 2, 3);
    EXPECT_GT(bottom - top, 30) << "glyphs of the 96-dpi size, from row " << top;
    EXPECT_LE(bottom, 69);
    program.Key("Escape");
    int status = -1;
    EXPECT_TRUE(program.WaitExit(20, &status));
    EXPECT_EQ(status, 0);
    ExpectOnlyTheCreateDcMessage(ReadFile(program.folder() + "/stderr.txt"));

    PreviewHost host(320, 240);
    ASSERT_FALSE(host.handle.empty());
    auto preview = StartSaver({"/p", host.handle});
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::vector<Child> children = Children(host);
            return children.size() == 1 && children[0].x == 0 && children[0].y == 0 &&
                   children[0].width == 320 && children[0].height == 240 &&
                   children[0].visible == 1;
        },
        30))
        << "the preview does not fill its host";
}
