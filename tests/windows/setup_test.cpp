// The setup program as a user runs it, under Wine in a prefix of its own made
// fresh for the run (scripts/windows --test): installed silently, the files,
// the screensaver in the system folder, the shortcut and the entry in
// Installed apps are where Windows looks for them; the installed programs
// run; installing again, or into another folder, keeps one entry; an upgrade
// while the program or the screensaver runs, and one over the previous
// release, leave a whole installation that a restart keeps; and the quiet
// uninstall leaves the prefix's files and registry as they were. The tests
// build on each other, in the order written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

#include "e2e.h"

namespace fs = std::filesystem;

namespace {

const std::string Prefix = std::getenv("WINEPREFIX") ? std::getenv("WINEPREFIX") : "";
const std::string DriveC = Prefix + "/drive_c";
const std::string UninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string EntryKey = UninstallKey + "\\Ondrel";
const std::string DesktopKey = "HKCU\\Control Panel\\Desktop";
const std::string DefaultFolder = "C:\\Program Files\\Ondrel";
// Spaces, a letter inside the ANSI code page and letters outside it.
const std::string OtherFolder = "C:\\Program Files\\Ondrel Jürgen Юрий";
const std::string SystemScreensaver = "C:\\windows\\system32\\ondrel.scr";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A Windows path under the prefix's drive C: as a Linux path.
std::string OnLinux(const std::string& windowsPath) {
    std::string path = DriveC + "/" + windowsPath.substr(3);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Runs a Windows program with the words of its command line, which Wine
// joins with spaces, quoting only a word that has one: the setup program's
// /D= wants the rest of the line as it is, spaces and all, unquoted. Then
// waits for every process of the prefix, as an uninstaller copied to the
// temporary folder runs on after its first process has returned (unless
// another program is to run on).
int RunWindows(const std::string& program, const std::string& words, bool waitForAll = true) {
    std::string command = "cd /tmp && wine " + ShellQuoted(program);
    std::istringstream split(words);
    for (std::string word; split >> word;)
        command += " " + ShellQuoted(word);
    int status = RunCommand(command + " </dev/null >/dev/null 2>&1");
    if (waitForAll) RunCommand("wineserver -w");
    return status;
}

int RunSetup(const std::string& options, const std::string& setup = ONDREL_SETUP_EXE,
             bool waitForAll = true) {
    return RunWindows(setup, options, waitForAll);
}

// The values of one key, name -> "REG_SZ text" or "REG_DWORD 0x1f", read
// from `wine reg export`: its file is UTF-16, where `wine reg query` writes
// the console's code page and turns letters outside it into '?'.
std::map<std::string, std::string> RegistryValues(const std::string& key) {
    std::map<std::string, std::string> values;
    std::string file = "/tmp/ondrel-setup-test-" + std::to_string(getpid()) + ".reg";
    std::string text;
    int status =
        RunCommand("wine reg export " + ShellQuoted(key) + " " + ShellQuoted(file) +
                       " /y >/dev/null 2>&1 && iconv -f UTF-16 -t UTF-8 " + ShellQuoted(file),
                   &text);
    fs::remove(file);
    if (status != 0) return values;
    std::istringstream lines(text);
    int sections = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("[", 0) == 0 && ++sections > 1) break; // a subkey's
        size_t equals = line.find("\"=");
        if (line.rfind("\"", 0) != 0 || equals == std::string::npos) continue;
        std::string name = line.substr(1, equals - 1), data = line.substr(equals + 2);
        if (data.rfind("dword:", 0) == 0) {
            char hex[16];
            snprintf(hex, sizeof hex, "0x%lx", std::stoul(data.substr(6), nullptr, 16));
            values[name] = std::string("REG_DWORD ") + hex;
        } else if (data.size() >= 2 && data.front() == '"' && data.back() == '"') {
            std::string value;
            for (size_t i = 1; i + 1 < data.size(); ++i)
                value += data[i] == '\\' && i + 2 < data.size() ? data[++i] : data[i];
            values[name] = "REG_SZ " + value;
        }
    }
    return values;
}

// The uninstall entries named Ondrel, in the 64-bit and the 32-bit view.
int OndrelEntries() {
    int entries = 0;
    for (const char* view : {"/reg:64", "/reg:32"}) {
        std::string output;
        RunCommand("wine reg query " + ShellQuoted(UninstallKey) + " /s " + view, &output);
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            entries += line.find("DisplayName    REG_SZ    Ondrel") != std::string::npos;
    }
    return entries;
}

// The zip's folder, as the files the program's folder should hold.
std::set<std::string> ZipFiles() {
    std::string listing;
    RunCommand("unzip -Z1 " + ShellQuoted(ONDREL_WINDOWS_ZIP), &listing);
    std::set<std::string> files;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        size_t slash = line.find('/');
        if (line.back() == '/' || slash == std::string::npos) continue;
        files.insert(line.substr(slash + 1));
    }
    return files;
}

std::set<std::string> FilesUnder(const std::string& folder) {
    std::set<std::string> files;
    std::error_code missing;
    for (const auto& entry : fs::recursive_directory_iterator(folder, missing))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// ---- The prefix before and after

// What Wine itself changes in a prefix as programs come and go: its temporary
// files, its own caches, the times it writes beside each key, the keys it
// keeps of every window, font and device it met, and the display driver's
// date, written again each time a program opens the X display.
bool WineKeepsChanging(const std::string& entry) {
    for (const char* part :
         {"/temp/", "/Temp/", "/windows/Installer/", "/AppData/Local/Microsoft/Windows/",
          "\\\\Wine\\\\", "\\\\MuiCache", "\\\\Explorer\\\\", "\\\\ShellNoRoam", "\\\\Fonts",
          "\\\\DynData", "\\\\PerfData", "\\\\Enum\\\\", "\\\\DeviceClasses", "\\\\Sessions\\\\",
          "\\\\Control Panel\\\\Desktop\\\\WindowMetrics", "#time=", "\\\\Volatile",
          "\"DriverDateData\"="})
        if (entry.find(part) != std::string::npos) return true;
    return false;
}

// The prefix's files (paths below drive_c) and its registry (each key and
// each value line of Wine's .reg files, as Wine saves them), less what
// Wine keeps changing by itself.
std::set<std::string> PrefixSnapshot() {
    RunCommand("wineserver -w"); // the registry is saved when the last process ends
    std::set<std::string> entries;
    std::error_code missing;
    for (const auto& entry : fs::recursive_directory_iterator(DriveC, missing)) {
        std::string path = "file " + fs::relative(entry.path(), DriveC).string() +
                           (entry.is_directory() ? "/" : "");
        if (!WineKeepsChanging("/" + path + "/")) entries.insert(path);
    }
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"}) {
        std::istringstream lines(ReadFile(Prefix + "/" + hive));
        std::string key;
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] == ';' || line[0] == '#') continue;
            if (line[0] == '[') {
                key = line.substr(0, line.find(']') + 1); // without its time
                if (!WineKeepsChanging(key)) entries.insert(std::string(hive) + " " + key);
            } else if (!WineKeepsChanging(key + " " + line)) {
                entries.insert(std::string(hive) + " " + key + " " + line);
            }
        }
    }
    return entries;
}

std::string Listed(const std::set<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries)
        text += "  " + entry + "\n";
    return text;
}

std::set<std::string>& Before() {
    static std::set<std::string> before;
    return before;
}

// The built-in flower's colours cover the middle of the screen; an untextured
// sheet and the stars are grey and white.
int FlowerPixels(const Screen& s) {
    int coloured = 0;
    for (int y = s.height / 4; y < s.height * 3 / 4; ++y)
        for (int x = s.width / 4; x < s.width * 3 / 4; ++x) {
            const uint8_t* p = s.At(x, y);
            coloured += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 80;
        }
    return coloured;
}

std::unique_ptr<Program> StartInstalled(const std::string& windowsPath, const std::string& args) {
    return std::make_unique<Program>("./run-installed", [&](const std::string& folder) {
        std::ofstream script(folder + "/run-installed");
        script << "#!/bin/sh\nexec wine " << ShellQuoted(windowsPath) << " " << args
               << " 2>stderr.txt\n";
        script.close();
        fs::permissions(folder + "/run-installed", fs::perms::owner_all);
    });
}

// Windows' restart as far as files go: the deletions and renames left for
// the next boot happen.
void Restart() {
    RunCommand("wineboot -r >/dev/null 2>&1");
    RunCommand("wineserver -w");
}

// What waits for the next boot, as Wine saves it when the last process ends:
// each file to delete is "\\??\\PATH\0\0", one to rename "\\??\\FROM\0TO\0".
std::string PendingAtBoot() {
    RunCommand("wineserver -w");
    std::istringstream lines(ReadFile(Prefix + "/system.reg"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("\"PendingFileRenameOperations\"=", 0) == 0) return line;
    return "";
}

std::string ZippedScreensaver() {
    std::string zipped;
    RunCommand("unzip -p " + ShellQuoted(ONDREL_WINDOWS_ZIP) + " '*/ondrel.scr'", &zipped);
    return zipped;
}

// A whole installation in `folder`: the zip's files (but the screensaver, in
// the system folder) and the uninstaller, nothing staged or set aside, the
// one entry in Installed apps naming that folder's uninstaller, and a
// program that answers.
// Before a restart, old copies set aside for the boot to delete may stay.
void ExpectWholeInstallation(const std::string& folder, const std::string& version,
                             bool restarted = true) {
    std::set<std::string> expected = ZipFiles();
    expected.erase("ondrel.scr");
    expected.insert("uninstall.exe");
    std::set<std::string> files = FilesUnder(OnLinux(folder));
    const std::string aside = ".ondrel-old";
    for (auto file = files.begin(); !restarted && file != files.end();)
        file = file->size() > aside.size() && file->substr(file->size() - aside.size()) == aside
                   ? files.erase(file)
                   : std::next(file);
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(fs::is_regular_file(OnLinux(SystemScreensaver)));
    EXPECT_FALSE(fs::exists(OnLinux(SystemScreensaver) + ".ondrel-new"));
    EXPECT_EQ(OndrelEntries(), 1);
    auto entry = RegistryValues(EntryKey);
    EXPECT_EQ(entry["DisplayVersion"], "REG_SZ " + version);
    EXPECT_EQ(entry["QuietUninstallString"], "REG_SZ \"" + folder + "\\uninstall.exe\" /S");
    std::string output;
    EXPECT_EQ(RunCommand("cd /tmp && wine " + ShellQuoted(folder + "\\ondrel.exe") + " --version",
                         &output),
              0);
    EXPECT_EQ(output, "ondrel " ONDREL_VERSION "\r\n");
}

} // namespace

// A file that cannot be written fails the set-up with a non-zero status
// before it changes anything outside the folder: here the program's name is
// taken by a folder. (A /D= folder on a drive that does not exist or below a
// file is not taken at all: the setup program goes to the default folder.)
TEST(Setup, AFileThatCannotBeWrittenFailsTheSetUp) {
    ASSERT_FALSE(Prefix.empty()) << "WINEPREFIX names the fresh prefix";
    ASSERT_TRUE(fs::is_regular_file(ONDREL_SETUP_EXE));
    const std::string blocked = "C:\\Blocked";
    ASSERT_TRUE(fs::create_directories(OnLinux(blocked) + "/ondrel.exe"));
    EXPECT_NE(RunSetup("/S /D=" + blocked), 0);
    EXPECT_EQ(OndrelEntries(), 0);
    EXPECT_TRUE(RegistryValues("HKLM\\Software\\Ondrel").empty());
    EXPECT_FALSE(fs::exists(OnLinux(SystemScreensaver)));
    EXPECT_FALSE(fs::exists(OnLinux(SystemScreensaver) + ".ondrel-new"));
    EXPECT_TRUE(FilesUnder(OnLinux(blocked)).empty()) << "staged files left:\n"
                                                      << Listed(FilesUnder(OnLinux(blocked)));
    fs::remove_all(OnLinux(blocked));
}

TEST(Setup, SilentInstallPutsEverythingWhereWindowsLooks) {
    ASSERT_FALSE(Prefix.empty()) << "WINEPREFIX names the fresh prefix";
    Before() = PrefixSnapshot();
    ASSERT_EQ(RunSetup("/S"), 0);

    // The program's folder holds the zip's files but the screensaver, and the uninstaller.
    std::set<std::string> expected = ZipFiles();
    ASSERT_EQ(expected.count("ondrel.scr"), 1u);
    expected.erase("ondrel.scr");
    expected.insert("uninstall.exe");
    EXPECT_EQ(FilesUnder(OnLinux(DefaultFolder)), expected);
    // The real 64-bit system folder, not SysWOW64.
    std::string saver = ReadFile(OnLinux(SystemScreensaver));
    EXPECT_FALSE(saver.empty());
    EXPECT_FALSE(fs::exists(OnLinux("C:\\windows\\syswow64\\ondrel.scr")));
    std::string zipped;
    ASSERT_EQ(
        RunCommand("unzip -p " + ShellQuoted(ONDREL_WINDOWS_ZIP) + " '*/ondrel.scr'", &zipped), 0);
    EXPECT_TRUE(saver == zipped) << "not the zip's screensaver";

    std::string shortcut =
        ReadFile(OnLinux("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Ondrel.lnk"));
    EXPECT_NE(shortcut.find("ondrel.exe"), std::string::npos) << "no shortcut to the program";

    auto entry = RegistryValues(EntryKey);
    const std::string quotedUninstaller = "\"" + DefaultFolder + "\\uninstall.exe\"";
    const std::map<std::string, std::string> expectedValues = {
        {"DisplayName", "REG_SZ Ondrel"},
        {"DisplayVersion", "REG_SZ " ONDREL_VERSION},
        {"Publisher", "REG_SZ The Ondrel developers"},
        {"DisplayIcon", "REG_SZ " + DefaultFolder + "\\ondrel.exe,0"},
        {"InstallLocation", "REG_SZ " + DefaultFolder},
        {"UninstallString", "REG_SZ " + quotedUninstaller},
        {"QuietUninstallString", "REG_SZ " + quotedUninstaller + " /S"},
        {"NoModify", "REG_DWORD 0x1"},
        {"NoRepair", "REG_DWORD 0x1"},
    };
    for (const auto& [name, value] : expectedValues)
        EXPECT_EQ(entry[name], value) << name;
    // In KiB: the folder and the screensaver, each size truncated to whole KiB
    // (so up to one less for each), within what rounding each file up adds.
    uintmax_t bytes = saver.size();
    for (const std::string& file : expected)
        bytes += fs::file_size(OnLinux(DefaultFolder) + "/" + file);
    unsigned long kib = 0;
    ASSERT_EQ(sscanf(entry["EstimatedSize"].c_str(), "REG_DWORD 0x%lx", &kib), 1);
    EXPECT_GE(kib + 2, bytes / 1024);
    EXPECT_LE(kib, bytes / 1024 + expected.size() + 2);
    EXPECT_EQ(RegistryValues("HKLM\\Software\\Ondrel")["InstallDir"], "REG_SZ " + DefaultFolder);
    EXPECT_EQ(OndrelEntries(), 1);
}

// Explorer shows the setup program's icon and version; type 3 is an icon, 16 a version.
TEST(Setup, CarriesItsIconAndVersion) {
    std::string headers;
    ASSERT_EQ(
        RunCommand("x86_64-w64-mingw32-objdump -p " + ShellQuoted(ONDREL_SETUP_EXE), &headers), 0);
    EXPECT_NE(headers.find("PE32+"), std::string::npos) << "not the 64-bit stub";
    EXPECT_NE(headers.find("(Windows GUI)"), std::string::npos);
    EXPECT_NE(headers.find("Entry: ID: 0x000003,"), std::string::npos) << "no icon";
    EXPECT_NE(headers.find("Entry: ID: 0x000010,"), std::string::npos) << "no version";
    std::string binary = ReadFile(ONDREL_SETUP_EXE);
    std::u16string version = u"ProductVersion";
    version += u'\0';
    version += u"" ONDREL_VERSION;
    std::string versionBytes(reinterpret_cast<const char*>(version.data()), version.size() * 2);
    EXPECT_NE(binary.find(versionBytes), std::string::npos) << "no product version";
}

// The installed program: its options reach a pipe, and it opens full screen
// and quits on Escape.
TEST(Setup, TheInstalledProgramRuns) {
    std::string output;
    ASSERT_EQ(
        RunCommand("cd /tmp && wine " + ShellQuoted(DefaultFolder + "\\ondrel.exe") + " --version",
                   &output),
        0);
    EXPECT_EQ(output, "ondrel " ONDREL_VERSION "\r\n");
    auto program = StartInstalled(DefaultFolder + "\\ondrel.exe", "");
    ASSERT_TRUE(program->WaitForFullScreen());
    program->Key("Escape");
    int status = -1;
    ASSERT_TRUE(program->WaitExit(30, &status));
    EXPECT_EQ(status, 0);
}

// Installing again is an upgrade in place: one entry, and the screensaver
// the user chose stays chosen.
TEST(Setup, InstallingAgainKeepsOneEntryAndTheChoice) {
    ASSERT_EQ(RunCommand("wine reg add " + ShellQuoted(DesktopKey) +
                         " /v SCRNSAVE.EXE /t REG_SZ /d " + ShellQuoted(SystemScreensaver) + " /f"),
              0);
    ASSERT_EQ(RunSetup("/S"), 0);
    EXPECT_EQ(OndrelEntries(), 1);
    EXPECT_TRUE(fs::is_regular_file(OnLinux(DefaultFolder) + "/ondrel.exe"));
    EXPECT_TRUE(fs::is_regular_file(OnLinux(SystemScreensaver)));
    EXPECT_EQ(RegistryValues(DesktopKey)["SCRNSAVE.EXE"], "REG_SZ " + SystemScreensaver);
}

// A file the upgrade cannot put in place, after others are already swapped
// in (the last in its list, a folder in its place): the upgrade fails with a
// non-zero status and puts every old file back, the uninstaller included,
// with nothing staged or set aside left. Installing again once the way is
// clear succeeds.
TEST(Setup, AFailedUpgradePutsTheOldFilesBack) {
    const std::string folder = OnLinux(DefaultFolder);
    std::ofstream(folder + "/CHANGELOG.md", std::ios::app) << "the installation before\n";
    const std::string old = ReadFile(folder + "/CHANGELOG.md");
    const std::string oldUninstaller = ReadFile(folder + "/uninstall.exe");
    ASSERT_TRUE(fs::remove(folder + "/tiskcolor128.bmp"));
    ASSERT_TRUE(fs::create_directory(folder + "/tiskcolor128.bmp"));

    EXPECT_EQ(RunSetup("/S"), 2);
    EXPECT_EQ(ReadFile(folder + "/CHANGELOG.md"), old);
    EXPECT_TRUE(ReadFile(folder + "/uninstall.exe") == oldUninstaller);
    EXPECT_TRUE(fs::is_directory(folder + "/tiskcolor128.bmp"));
    std::set<std::string> expected = ZipFiles();
    expected.erase("ondrel.scr");
    expected.erase("tiskcolor128.bmp");
    expected.insert("uninstall.exe");
    EXPECT_EQ(FilesUnder(folder), expected);
    EXPECT_FALSE(fs::exists(OnLinux(SystemScreensaver) + ".ondrel-new"));
    EXPECT_FALSE(fs::exists(OnLinux(SystemScreensaver) + ".ondrel-old"));
    EXPECT_TRUE(fs::is_regular_file(OnLinux(SystemScreensaver)));
    EXPECT_EQ(OndrelEntries(), 1);

    fs::remove(folder + "/tiskcolor128.bmp");
    ASSERT_EQ(RunSetup("/S"), 0);
    ExpectWholeInstallation(DefaultFolder, ONDREL_VERSION);
    EXPECT_NE(ReadFile(folder + "/CHANGELOG.md"), old);
}

// An upgrade while the installed program, or the screensaver in the system
// folder, runs: it either succeeds in full or fails with a non-zero status
// leaving the installation that was there whole. A restart afterwards (the
// boot's deletions done) keeps the new files: an old copy set aside is what
// goes, never the file under its real name.
TEST(Setup, UpgradeWhileOndrelRuns) {
    struct Case {
        std::string program, arguments;
    };
    for (const Case& running :
         {Case{DefaultFolder + "\\ondrel.exe", ""}, Case{SystemScreensaver, "/s"}}) {
        SCOPED_TRACE(running.program + " " + running.arguments);
        RunCommand("xdotool mousemove 512 384");
        auto program = StartInstalled(running.program, running.arguments);
        ASSERT_TRUE(program->WaitForFullScreen());
        int status = RunSetup("/S", ONDREL_SETUP_EXE, false);
        ExpectWholeInstallation(DefaultFolder, ONDREL_VERSION, false);
        if (status == 0) {
            EXPECT_TRUE(ReadFile(OnLinux(SystemScreensaver)) == ZippedScreensaver());
        }
        program->Key("Escape");
        ASSERT_TRUE(program->WaitExit(30, &status));
        // An old copy of the running file may wait for the boot, under its aside name only.
        std::string pending = PendingAtBoot();
        EXPECT_EQ(pending.find("ondrel.scr\\0"), std::string::npos) << pending;
        EXPECT_EQ(pending.find("ondrel.exe\\0"), std::string::npos) << pending;
        Restart();
        ExpectWholeInstallation(DefaultFolder, ONDREL_VERSION);
        EXPECT_TRUE(ReadFile(OnLinux(SystemScreensaver)) == ZippedScreensaver());
        EXPECT_TRUE(PendingAtBoot().empty());
    }
}

// /D= names another folder: the earlier installation goes, one entry stays,
// and the screensaver in the system folder finds the pictures in the new
// folder through its name, letters outside the code page and all.
TEST(Setup, AnotherFolderNamedOutsideTheCodePage) {
    ASSERT_EQ(RunSetup("/S /D=" + OtherFolder), 0);
    EXPECT_TRUE(fs::is_regular_file(OnLinux(OtherFolder) + "/ondrel.exe"));
    EXPECT_TRUE(fs::is_regular_file(OnLinux(OtherFolder) + "/morvash128.bmp"));
    EXPECT_FALSE(fs::exists(OnLinux(DefaultFolder))) << "the earlier installation stayed";
    EXPECT_EQ(OndrelEntries(), 1);
    EXPECT_EQ(RegistryValues(EntryKey)["InstallLocation"], "REG_SZ " + OtherFolder);

    RunCommand("xdotool mousemove 512 384"); // where the screensaver first sees the pointer
    auto saver = StartInstalled(SystemScreensaver, "/s");
    ASSERT_TRUE(saver->WaitForFullScreen());
    int flower = 0;
    EXPECT_TRUE(WaitUntil([&] { return (flower = FlowerPixels(saver->Grab())) > 2000; }, 30))
        << flower << " pixels of the flower's colours";
    saver->Key("x");
    int status = -1;
    ASSERT_TRUE(saver->WaitExit(10, &status));
    EXPECT_EQ(status, 0);
}

// The previous release's setup program (its script as released, with this
// build's files and a lower version) installs; this one upgrades over it in
// place, into the folder it recorded, with one entry and nothing left for
// the boot to delete, and the screensaver chosen stays chosen.
TEST(Setup, UpgradeFromThePreviousRelease) {
    ASSERT_TRUE(fs::is_regular_file(ONDREL_PREVIOUS_SETUP_EXE));
    ASSERT_EQ(RunSetup("/S", ONDREL_PREVIOUS_SETUP_EXE), 0);
    EXPECT_EQ(RegistryValues(EntryKey)["DisplayVersion"], "REG_SZ " ONDREL_PREVIOUS_VERSION);
    ASSERT_EQ(RunCommand("wine reg add " + ShellQuoted(DesktopKey) +
                         " /v SCRNSAVE.EXE /t REG_SZ /d " + ShellQuoted(SystemScreensaver) + " /f"),
              0);
    ASSERT_EQ(RunSetup("/S"), 0);
    ExpectWholeInstallation(OtherFolder, ONDREL_VERSION);
    EXPECT_TRUE(PendingAtBoot().empty()) << PendingAtBoot();
    EXPECT_EQ(RegistryValues(DesktopKey)["SCRNSAVE.EXE"], "REG_SZ " + SystemScreensaver);
}

// The quiet uninstall, as Installed apps runs it: it changes nobody's choice
// of screensaver (it may run as another account than the person's), the
// user's settings stay, and the rest of the prefix is as it was before the
// first installation.
TEST(Setup, QuietUninstallLeavesThePrefixAsItWas) {
    ASSERT_FALSE(Before().empty());
    ASSERT_EQ(RunCommand("wine reg add " + ShellQuoted(DesktopKey) +
                         " /v SCRNSAVE.EXE /t REG_SZ /d " + ShellQuoted(SystemScreensaver) + " /f"),
              0);
    const std::string settings = "HKCU\\Software\\Ondrel\\Screensaver";
    ASSERT_EQ(RunCommand("wine reg add " + ShellQuoted(settings) +
                         " /v DelayMicroseconds /t REG_DWORD /d 30000 /f"),
              0);
    // Run as Windows reads the command: the program in quotes, then its options.
    std::string quiet = RegistryValues(EntryKey)["QuietUninstallString"];
    ASSERT_EQ(quiet.rfind("REG_SZ \"", 0), 0u) << quiet;
    size_t end = quiet.find('"', 8);
    ASSERT_NE(end, std::string::npos) << quiet;
    ASSERT_EQ(RunWindows(quiet.substr(8, end - 8), quiet.substr(end + 1)), 0);

    EXPECT_EQ(RegistryValues(DesktopKey)["SCRNSAVE.EXE"], "REG_SZ " + SystemScreensaver)
        << "the uninstaller changed a choice of screensaver";
    RunCommand("wine reg delete " + ShellQuoted(DesktopKey) + " /v SCRNSAVE.EXE /f");
    EXPECT_EQ(RegistryValues(settings)["DelayMicroseconds"], "REG_DWORD 0x7530")
        << "the user's settings went";
    RunCommand("wine reg delete 'HKCU\\Software\\Ondrel' /f");

    std::set<std::string> after = PrefixSnapshot();
    std::set<std::string> added, removed;
    std::set_difference(after.begin(), after.end(), Before().begin(), Before().end(),
                        std::inserter(added, added.end()));
    std::set_difference(Before().begin(), Before().end(), after.begin(), after.end(),
                        std::inserter(removed, removed.end()));
    EXPECT_TRUE(added.empty()) << "left behind:\n" << Listed(added);
    EXPECT_TRUE(removed.empty()) << "gone:\n" << Listed(removed);
}
