// The Windows platform: pictures found through a folder whose name has
// letters outside the ANSI code page, and only a regular file counts as a
// picture: a folder, a device or a pipe under a picture's name reads as
// missing; a folder's listing tells folders, files and hidden entries apart,
// and a library's walk passes over hidden folders and junctions. The folder a
// setup program recorded is read back whole.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>
#include <windows.h> // CreateNamedPipeW, CreateDirectoryW, GetCurrentProcessId, SetFileAttributesW, RegSetKeyValueW

#include "fixtures.h"
#include "pictures/pictures.h"
#include "shell/platform.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Pixel bytes holding the two a text-mode read would change: CR LF becomes
// LF, and Ctrl-Z ends the file.
Bytes TextModeTraps() {
    Bytes pixels(BmpPixelBytes);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = "\r\n\x1a\xff"[i % 4];
    return pixels;
}

Bytes Decoded(const Bytes& pixels) {
    Bytes rgba(TextureImageBytes, 0xAB);
    DecodeBmpPixels(pixels.data(), pixels.size(), -1, 0, rgba.data());
    return rgba;
}

bool Reads(const std::string& path, Bytes* rgba = nullptr) {
    Bytes image(TextureImageBytes, 0xAB);
    bool read = ReadBmpFile(path.c_str(), -1, 0, image.data());
    if (rgba) *rgba = image;
    return read;
}

std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size() + 1, L'\0');
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], int(wide.size()));
    wide.resize(length > 0 ? size_t(length - 1) : 0);
    return wide;
}

} // namespace

// The test program lives in a folder named Jürgen-Юрий: its picture is found
// only if the folder's name survives as UTF-8 all the way to the open.
TEST(WindowsPaths, APictureBesideTheProgramIsFoundThroughItsFolder) {
    char folder[PicturePathCapacity];
    ASSERT_TRUE(ExecutableFolder(folder, sizeof folder));
    EXPECT_NE(std::string(folder).find("Jürgen-Юрий"), std::string::npos) << folder;
    char path[PicturePathCapacity];
    ASSERT_TRUE(PictureCandidate(1, folder, "font.bmp", path, sizeof path));
    Bytes rgba;
    ASSERT_TRUE(Reads(path, &rgba)) << path;
    Bytes file = ReadFileBytes(std::string(ONDREL_ASSETS) + "/font.bmp");
    ASSERT_EQ(file.size(), BmpPixelOffset + BmpPixelBytes);
    EXPECT_EQ(rgba, Decoded(Bytes(file.begin() + BmpPixelOffset, file.end())));
}

// The folder's UTF-8 length decides whether it fits: Ю takes two bytes.
TEST(WindowsPaths, AFolderThatDoesNotFitIsNoFolder) {
    char folder[PicturePathCapacity];
    ASSERT_TRUE(ExecutableFolder(folder, sizeof folder));
    const size_t bytes = std::string(folder).size() + 1;
    std::vector<char> exact(bytes), short1(bytes - 1);
    EXPECT_TRUE(ExecutableFolder(exact.data(), exact.size()));
    EXPECT_STREQ(exact.data(), folder);
    EXPECT_FALSE(ExecutableFolder(short1.data(), short1.size()));
}

// Names with letters outside the code page, in binary mode.
TEST(WindowsPaths, PicturesOpenByTheirUtf8NamesInBinaryMode) {
    TempDir dir;
    Bytes contents(BmpPixelOffset, 0);
    Bytes traps = TextModeTraps();
    contents.insert(contents.end(), traps.begin(), traps.end());
    const std::string named = dir.Write("Ünïcødé-Юрий-画.bmp", contents);
    Bytes rgba;
    ASSERT_TRUE(Reads(named, &rgba)) << named;
    EXPECT_EQ(rgba, Decoded(traps));
}

TEST(WindowsPaths, AnythingButARegularFileReadsAsMissing) {
    TempDir dir;
    const std::string folder = dir.path() + "/folder.bmp";
    ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
    // A pipe with a server waiting for a client: opening it would succeed.
    const std::string pipe = "\\\\.\\pipe\\ondrel-test-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeW(Wide(pipe).c_str(), PIPE_ACCESS_DUPLEX,
                                     PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const std::string cases[] = {
        folder,
        dir.path(),
        "NUL",
        "\\\\.\\NUL",
        "CON",
        "CONIN$",
        pipe,
        dir.path() + "/missing.bmp",
        "\xff\xfe-not-utf8.bmp",
        "",
    };
    for (const std::string& path : cases) {
        Bytes rgba;
        EXPECT_FALSE(Reads(path, &rgba)) << path;
        EXPECT_EQ(rgba, Bytes(TextureImageBytes, 0xAB)) << path;
    }
    CloseHandle(server);
    // A regular file, backslashes and all, still reads.
    std::string file = dir.Write("plain.bmp", Bytes(BmpPixelOffset + BmpPixelBytes, 7));
    for (char& c : file)
        if (c == '/') c = '\\';
    EXPECT_TRUE(Reads(file)) << file;
}

namespace {

struct Listed {
    std::string name;
    EntryKind kind;
    bool hidden;
    bool operator<(const Listed& other) const { return name < other.name; }
};

bool Note(const FolderEntry& entry, void* context) {
    static_cast<std::set<Listed>*>(context)->insert({entry.name, entry.kind, entry.hidden});
    return true;
}

bool CollectPath(const char* path, void* context) {
    std::string seen = path;
    static_cast<std::set<std::string>*>(context)->insert(seen.substr(seen.rfind('/') + 1));
    return true;
}

} // namespace

// A walk needs to know a folder from a file, a hidden entry (the attribute,
// or a dot-name as other systems hide), and one folder by two paths.
TEST(WindowsFolders, TheListingTellsKindAndHiddenAndAFolderIsKnownByAnyPath) {
    TempDir dir;
    const std::string sub = dir.path() + "/Фото 2019";
    ASSERT_TRUE(CreateDirectoryW(Wide(sub).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(Wide(dir.path() + "/secret").c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesW(Wide(dir.path() + "/secret").c_str(), FILE_ATTRIBUTE_HIDDEN));
    dir.Write("a.jpg", {1});
    dir.Write(".b.jpg", {1});
    std::set<Listed> listed;
    ASSERT_TRUE(ListFolder(dir.path().c_str(), Note, &listed));
    std::vector<std::string> got;
    for (const Listed& entry : listed)
        got.push_back(entry.name + (entry.kind == EntryKind::Folder ? "/" : "") +
                      (entry.hidden ? " hidden" : ""));
    EXPECT_EQ(got,
              (std::vector<std::string>{".b.jpg hidden", "a.jpg", "secret/ hidden", "Фото 2019/"}));

    FolderIdentity one{}, other{}, file{};
    ASSERT_TRUE(IdentifyFolder(sub.c_str(), &one));
    std::string roundabout = sub + "\\..\\Фото 2019";
    ASSERT_TRUE(IdentifyFolder(roundabout.c_str(), &other)) << roundabout;
    EXPECT_EQ(one.volume, other.volume);
    EXPECT_EQ(one.file, other.file);
    ASSERT_TRUE(IdentifyFolder(dir.path().c_str(), &other));
    EXPECT_NE(one.file, other.file);
    EXPECT_FALSE(IdentifyFolder((dir.path() + "/a.jpg").c_str(), &file));
}

// The walk reaches pictures in subfolders, by names in any letters, and
// passes over hidden folders.
TEST(WindowsFolders, ALibrarysWalkReachesSubfoldersButNotHiddenOnes) {
    TempDir dir;
    for (const char* folder : {"/2019", "/2019/Отпуск", "/hidden"})
        ASSERT_TRUE(CreateDirectoryW(Wide(dir.path() + folder).c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesW(Wide(dir.path() + "/hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
    dir.Write("a.png", {1});
    dir.Write("notes.txt", {1});
    dir.Write("2019/b.jpg", {1});
    dir.Write("2019/Отпуск/c.gif", {1});
    dir.Write("hidden/d.jpg", {1});
    std::set<std::string> seen;
    int64_t deadline = QueryCounter() + 60 * QueryCounterFrequency();
    EXPECT_EQ(WalkLibrary(dir.path().c_str(), CollectPath, &seen, deadline), WalkEnd::Whole);
    EXPECT_EQ(seen, (std::set<std::string>{"a.png", "b.jpg", "c.gif"}));
}

// The folder the setup program records, read back as UTF-8 whatever letters
// it has; a trailing backslash is dropped, and a buffer too small, a number
// or no value at all give no folder.
TEST(WindowsPaths, TheInstalledFolderComesFromTheSetupProgramsKey) {
    const wchar_t* key = L"Software\\Ondrel";
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key); // the build's own prefix: nothing is installed in it
    auto set = [&](DWORD type, const std::wstring& value) {
        return RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, L"InstallDir", type, value.c_str(),
                               DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    };
    char folder[PicturePathCapacity];
    EXPECT_FALSE(InstalledFolder(folder, sizeof folder)) << "no key";

    const std::string name = "C:\\Program Files\\Jürgen-Юрий";
    ASSERT_TRUE(set(REG_SZ, Wide(name) + L"\\"));
    ASSERT_TRUE(InstalledFolder(folder, sizeof folder));
    EXPECT_EQ(std::string(folder), name);
    std::vector<char> exact(name.size() + 1), short1(name.size());
    EXPECT_TRUE(InstalledFolder(exact.data(), exact.size()));
    EXPECT_FALSE(InstalledFolder(short1.data(), short1.size()));

    DWORD number = 7;
    ASSERT_EQ(
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, L"InstallDir", REG_DWORD, &number, sizeof number),
        ERROR_SUCCESS);
    EXPECT_FALSE(InstalledFolder(folder, sizeof folder)) << "not a string";
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
    EXPECT_FALSE(InstalledFolder(folder, sizeof folder));
}
