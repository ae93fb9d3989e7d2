// The Windows zip as a user gets it, run under Wine on the test X server:
// unpacked into a folder whose name has letters inside and outside the ANSI
// code page, the program started from another working directory goes full
// screen, draws the hint with the font found beside it, animates, answers a
// key and quits on Escape; its options reach a pipe; the executable stands
// alone and carries its icon and version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "e2e.h"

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
    for (const char* file : {"ondrel.exe", "font.bmp", "morvash128.bmp", "tiskcolor128.bmp",
                             "README.md", "CHANGELOG.md", "LICENSE", "FONT-LICENSE"})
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
    const std::set<std::string> system = {"ADVAPI32.dll", "GDI32.dll",  "GLU32.dll",
                                          "KERNEL32.dll", "msvcrt.dll", "OPENGL32.dll",
                                          "USER32.dll",   "WINMM.dll"};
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

    program.Key("Escape");
    int status = -1;
    ASSERT_TRUE(program.WaitExit(20, &status));
    EXPECT_EQ(status, 0);
    ExpectOnlyTheCreateDcMessage(ReadFile(program.folder() + "/stderr.txt"));
    EXPECT_EQ(program.Output(), "");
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
