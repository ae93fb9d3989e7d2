// The installed program and the Debian package, as the install fixture left
// them (tests/e2e/install_setup.cmake): what goes where, the desktop entry,
// the AppStream metainfo, the man page and the icon, and each tree's program started from a folder
// without pictures, so that they come from the installed data folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <zlib.h>

#include "e2e.h"

namespace fs = std::filesystem;

namespace {

const std::string Installed = ONDREL_INSTALLED; // prefix/, package/, unpacked/

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string PackageFile() {
    std::error_code missing;
    for (const fs::directory_entry& entry : fs::directory_iterator(Installed + "/package", missing))
        if (entry.path().extension() == ".deb") return entry.path().string();
    return "";
}

// Runs a command with its standard error joined to its output.
int RunJoined(const std::string& command, std::string* output) {
    return RunCommand("(" + command + " 2>&1)", output);
}

struct Tree {
    const char* name;
    const char* binary; // below Installed
};
const Tree Trees[] = {
    {"Installed", "/prefix/bin/ondrel"},
    {"UnpackedPackage", "/unpacked/usr/bin/ondrel"},
    // The screensaver's link: the pictures are found from the program it leads to.
    {"InstalledScreensaver", "/prefix/libexec/xscreensaver/ondrel"},
};

class InstalledProgram : public ::testing::TestWithParam<Tree> {};

void PrintTo(const Tree& tree, std::ostream* out) {
    *out << tree.binary;
}

} // namespace

// The hint's letters are drawn with the installed font, and Escape ends the run cleanly.
TEST_P(InstalledProgram, FindsItsPicturesFromAnotherFolderAndQuitsCleanly) {
    std::string binary = Installed + GetParam().binary;
    ASSERT_TRUE(fs::exists(binary)) << binary;
    Program program(binary, [](const std::string&) {}); // a folder without pictures
    ASSERT_FALSE(fs::exists(program.folder() + "/font.bmp"));
    ASSERT_TRUE(program.WaitForFullScreen());
    Screen screen;
    // The hint stays for 3 s of run time: judge it as soon as it is drawn.
    ASSERT_TRUE(WaitUntil(
        [&] {
            screen = program.Grab();
            return screen.width > 0 && screen.CountLit(0, 0, TextBoxX1, TextBoxY1) > 1000;
        },
        20));
    ExpectGlyphs(screen, "the start-up hint");

    program.Key("Escape");
    int status = -1;
    ASSERT_TRUE(program.WaitExit(20, &status));
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Trees, InstalledProgram, ::testing::ValuesIn(Trees),
                         [](const ::testing::TestParamInfo<Tree>& info) {
                             return std::string(info.param.name);
                         });

TEST(Install, PutsEachFileInItsPlace) {
    for (const char* file :
         {"bin/ondrel", "share/ondrel/font.bmp", "share/ondrel/morvash128.bmp",
          "share/ondrel/tiskcolor128.bmp", "share/applications/ondrel.desktop",
          "share/icons/hicolor/128x128/apps/ondrel.png", "share/man/man6/ondrel.6",
          "share/metainfo/org.example.ondrel.metainfo.xml", "share/doc/ondrel/README.md",
          "share/xscreensaver/config/ondrel.xml", "share/doc/ondrel/LICENSE",
          "share/doc/ondrel/FONT-LICENSE"})
        EXPECT_TRUE(fs::is_regular_file(Installed + "/prefix/" + file)) << file;
    for (const char* picture : {"font.bmp", "morvash128.bmp", "tiskcolor128.bmp"})
        EXPECT_EQ(ReadFile(Installed + "/prefix/share/ondrel/" + picture),
                  ReadFile(std::string(ONDREL_ASSETS) + "/" + picture))
            << picture;
}

// The README links its pages in docs/: they go beside it, in the tree and the package.
TEST(Install, CarriesTheReadmesPagesBesideIt) {
    int pages = 0;
    for (const auto& page : fs::directory_iterator(ONDREL_DOCS)) {
        if (page.path().extension() != ".md") continue;
        ++pages;
        std::string name = page.path().filename().string();
        for (const std::string& tree : {Installed + "/prefix", Installed + "/unpacked/usr"})
            EXPECT_EQ(ReadFile(tree + "/share/doc/ondrel/docs/" + name), ReadFile(page.path()))
                << tree << ": " << name;
    }
    EXPECT_GT(pages, 0);
}

// xscreensaver runs the hack from libexec/xscreensaver; its settings dialog
// reads the slider and the checkbox from the XML by the program's name.
TEST(Install, ScreensaverIsARelativeLinkToTheProgramWithItsSettings) {
    for (const std::string& tree : {Installed + "/prefix", Installed + "/unpacked/usr"}) {
        fs::path hack = tree + "/libexec/xscreensaver/ondrel";
        ASSERT_TRUE(fs::is_symlink(hack)) << hack;
        EXPECT_EQ(fs::read_symlink(hack), "../../bin/ondrel");
        EXPECT_TRUE(fs::equivalent(hack, tree + "/bin/ondrel"));
        std::string xml = ReadFile(tree + "/share/xscreensaver/config/ondrel.xml");
        for (const char* part : {"<screensaver name=\"ondrel\" _label=\"Ondrel\" gl=\"yes\">",
                                 "<command arg=\"--root\"/>", "arg=\"--delay %\"",
                                 "default=\"20000\"", "arg-set=\"--fps\"", "<file id=\"pictures\"",
                                 "<boolean id=\"smoothing\" _label=\"Smooth edges\" "
                                 "arg-unset=\"--no-smoothing\"/>",
                                 "arg=\"--pictures %\"", "arg=\"--picture-time %\"",
                                 "_label=\"Time per picture\"", "<_description>", "</screensaver>"})
            EXPECT_NE(xml.find(part), std::string::npos) << tree << ": " << part;
    }
}

TEST(Install, DesktopEntryValidates) {
    std::string output;
    EXPECT_EQ(RunJoined("desktop-file-validate " +
                            ShellQuoted(Installed + "/prefix/share/applications/ondrel.desktop"),
                        &output),
              0);
    EXPECT_EQ(output, "");
}

// What software centres read, as the package carries it: appstreamcli checks
// it against the package's tree (the desktop entry it names is there), and
// its releases are the changelog's, newest first, each with its date.
TEST(Package, AppStreamMetainfoValidatesWithTheChangelogsReleases) {
    const std::string tree = Installed + "/unpacked";
    const std::string metainfo = tree + "/usr/share/metainfo/org.example.ondrel.metainfo.xml";
    ASSERT_TRUE(fs::is_regular_file(metainfo));
    std::string output;
    EXPECT_EQ(RunJoined("appstreamcli validate-tree --no-net " + ShellQuoted(tree), &output), 0)
        << output;
    EXPECT_EQ(RunJoined("appstreamcli validate --no-net " + ShellQuoted(metainfo), &output), 0)
        << output;

    std::string xml = ReadFile(metainfo);
    EXPECT_NE(xml.find("<launchable type=\"desktop-id\">ondrel.desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(xml.find("<content_rating type=\"oars-1.1\""), std::string::npos);
    EXPECT_NE(xml.find("/screenshot.png</image>"), std::string::npos);
    std::istringstream changelog(ReadFile(ONDREL_CHANGELOG));
    size_t at = 0;
    int releases = 0;
    for (std::string line; std::getline(changelog, line);) {
        char version[32], date[16];
        if (sscanf(line.c_str(), "## %31[0-9.] (%10[0-9-])", version, date) != 2) continue;
        std::string release =
            "<release version=\"" + std::string(version) + "\" date=\"" + std::string(date) + "\">";
        size_t found = xml.find(release);
        EXPECT_NE(found, std::string::npos) << release;
        EXPECT_GE(found, at) << release << " out of the changelog's order";
        if (found != std::string::npos) at = found;
        ++releases;
    }
    EXPECT_GT(releases, 0);
    size_t listed = 0;
    for (size_t p = xml.find("<release "); p != std::string::npos; p = xml.find("<release ", p + 1))
        ++listed;
    EXPECT_EQ(listed, size_t(releases)) << "a release the changelog does not have";
}

// -ww: every warning; -z: format only. The packaged page is the same page compressed.
TEST(Install, ManPageRendersWithoutWarnings) {
    for (const std::string& page :
         {"cat " + ShellQuoted(Installed + "/prefix/share/man/man6/ondrel.6"),
          "zcat " + ShellQuoted(Installed + "/unpacked/usr/share/man/man6/ondrel.6.gz")}) {
        std::string output;
        EXPECT_EQ(RunJoined(page + " | groff -man -ww -z", &output), 0) << page;
        EXPECT_EQ(output, "") << page;
        std::string text;
        RunCommand(page, &text);
        EXPECT_NE(text.find(".SH FILES"), std::string::npos) << page;
    }
}

// A 128 x 128 RGBA PNG whose flower is opaque and whose black corners are clear.
TEST(Install, IconIsThePictureWithATransparentBackground) {
    std::string png = ReadFile(Installed + "/prefix/share/icons/hicolor/128x128/apps/ondrel.png");
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto big32 = [&](size_t at) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(png.data()) + at;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(big32(16), 128u);
    EXPECT_EQ(big32(20), 128u);
    EXPECT_EQ(png[24], 8); // bits per channel
    EXPECT_EQ(png[25], 6); // RGBA
    size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    uint32_t length = big32(idat - 4);
    std::string rows(128 * (1 + 128 * 4), '\0');
    uLongf size = uLongf(rows.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&rows[0]), &size,
                         reinterpret_cast<const Bytef*>(png.data() + idat + 4), length),
              Z_OK);
    ASSERT_EQ(size, rows.size());
    auto alpha = [&](int x, int y) {
        return uint8_t(rows[size_t(y) * 513 + 1 + size_t(x) * 4 + 3]);
    };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(127, 127), 0);
    EXPECT_EQ(alpha(64, 64), 255);
}

TEST(Package, ListsTheProgramAndItsFiles) {
    std::string deb = PackageFile();
    ASSERT_FALSE(deb.empty());
    std::string listing;
    ASSERT_EQ(RunCommand("dpkg-deb -c " + ShellQuoted(deb), &listing), 0);
    for (const char* file :
         {"./usr/bin/ondrel", "./usr/share/ondrel/font.bmp", "./usr/share/ondrel/morvash128.bmp",
          "./usr/share/ondrel/tiskcolor128.bmp", "./usr/share/applications/ondrel.desktop",
          "./usr/share/icons/hicolor/128x128/apps/ondrel.png",
          "./usr/share/metainfo/org.example.ondrel.metainfo.xml",
          "./usr/share/man/man6/ondrel.6.gz", "./usr/share/doc/ondrel/copyright",
          "./usr/share/doc/ondrel/changelog.gz",
          "./usr/libexec/xscreensaver/ondrel -> ../../bin/ondrel",
          "./usr/share/xscreensaver/config/ondrel.xml"})
        EXPECT_NE(listing.find(std::string(file) + "\n"), std::string::npos) << file;

    std::string fields;
    ASSERT_EQ(
        RunCommand("dpkg-deb -f " + ShellQuoted(deb) + " Package Version Section Depends Suggests",
                   &fields),
        0);
    EXPECT_NE(fields.find("Package: ondrel\n"), std::string::npos) << fields;
    EXPECT_NE(fields.find("Section: graphics\n"), std::string::npos) << fields;
    EXPECT_NE(fields.find("Suggests: xscreensaver\n"), std::string::npos) << fields;
    EXPECT_NE(fields.find("libglut"), std::string::npos) << "dependencies from the binary\n"
                                                         << fields;
}
