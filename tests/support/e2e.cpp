/*
 * Helpers for end-to-end tests that start a program in a fresh temporary folder, drive it with
 * xdotool and read the X root window back through xwd. A Program forks the binary, optionally
 * after copying assets or running a prepare callback, with its standard output and error sent to
 * files in that folder. WaitForWindow must store the window id before Geometry, WaitForSize and
 * Key can use it. GrabScreen turns an xwd dump into a packed RGB Screen, which ExpectGlyphs
 * inspects and SavePng writes out. Running and WaitExit reap the child and keep its status; the
 * destructor kills an unreaped child, echoes its standard error and deletes the folder.
 */
#include "e2e.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

// Polls every 50 ms. done is tested before the deadline, so it runs at least once even when
// seconds is zero.
bool WaitUntil(const std::function<bool()>& done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string MakeTempFolder(const std::string& prefix) {
    const char* root = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string pattern = std::string(root && *root ? root : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the real folder name.
    if (!mkdtemp(&pattern[0]))
        throw std::runtime_error("cannot make a folder " + pattern + ": " + std::strerror(errno));
    return pattern;
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> PreloadVariables(const std::string& library) {
    fs::path path(library);
    const char* more = getenv("LD_LIBRARY_PATH");
    // LD_PRELOAD gets only the file name; its directory goes first in LD_LIBRARY_PATH so the
    // loader finds it there, and any existing LD_LIBRARY_PATH follows after a colon.
    return {"LD_PRELOAD=" + path.filename().string(),
            "LD_LIBRARY_PATH=" + path.parent_path().string() +
                (more ? std::string(":") + more : "")};
}

int Spawn(const std::string& command) {
    pid_t pid = fork();
    if (pid == 0) {
        // The leading exec makes the shell replace itself, so the returned pid is the command's
        // own and Stop's signals reach it.
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // -1 when fork fails; Stop ignores it.
    return pid;
}

void Stop(int pid) {
    if (pid <= 0) return;
    // SIGTERM first, then SIGKILL and a blocking wait if the process is not reaped within 5
    // seconds.
    kill(pid, SIGTERM);
    if (!WaitUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 5)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

int StartXServer(const std::string& screen, const std::vector<std::string>& extra,
                 std::string* display) {
    // -displayfd picks a free number and writes it once the server listens.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t server = fork();
    if (server == 0) {
        close(fds[0]);
        // The write end's descriptor number is passed as text; the pipe has no close-on-exec flag,
        // so Xvfb inherits it.
        std::vector<std::string> words = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                          "-nolisten", "tcp",        "-screen",
                                          "0",         screen};
        words.insert(words.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    // Without closing its own write end, the parent's read would never see end of file if Xvfb
    // died silently.
    close(fds[1]);
    // The whole line: Xvfb ends itself when the pipe closes before its newline.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // A failed fork leaves server negative, which Stop skips.
    if (server < 0 || number.empty()) {
        Stop(server);
        return -1;
    }
    *display = ":" + number;
    return server;
}

int RunCommand(const std::string& command, std::string* output) {
    // Standard error is discarded; only standard output is captured.
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    std::string text;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    int status = pclose(pipe);
    if (output) *output = text;
    // The exit code, or -1 when the command was killed by a signal or popen failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sums Lit over the half-open box [x0, x1) by [y0, y1).
int Screen::CountLit(int x0, int y0, int x1, int y1) const {
    int lit = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            lit += Lit(x, y);
    return lit;
}

void ExpectGlyphs(const Screen& s, const char* what) {
    const int strokePixels = 4; // a star lights a few pixels of a column, a stroke more
    int runs = 0, widest = 0, run = 0;
    // x == TextBoxX1 is an unlit sentinel column that closes a run touching the right edge.
    for (int x = 0; x <= TextBoxX1; x++) {
        // Columns lit at 10 to 14 and 20 to 22 give two runs, the widest five columns.
        bool lit = x < TextBoxX1 && s.CountLit(x, 0, x + 1, TextBoxY1) >= strokePixels;
        if (lit) {
            run++;
            if (run > widest) widest = run;
        } else {
            runs += run > 0;
            run = 0;
        }
    }
    EXPECT_GE(runs, 4) << what;
    EXPECT_LT(widest, 100) << what << ": the letters are drawn as one solid block";
}

static void PutBig32(std::string& out, uint32_t v) {
    // Most significant byte first: 0x01020304 is written as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xff));
}

static void PngChunk(std::ofstream& file, const char* type, const std::string& data) {
    std::string chunk(type, 4);
    chunk += data;
    std::string length;
    // The length counts only the data, while the CRC covers the type and the data.
    PutBig32(length, uint32_t(data.size()));
    std::string crc;
    PutBig32(crc,
             uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()))));
    file << length << chunk << crc;
}

bool Screen::SavePng(const std::string& path) const {
    std::string raw;
    for (int y = 0; y < height; y++) {
        raw.push_back(0); // no filter
        // Each row is a filter byte of 0 followed by width * 3 bytes read from At(0, y) onward.
        raw.append(reinterpret_cast<const char*>(At(0, y)), size_t(width) * 3);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    // The buffer is sized by compressBound, then trimmed to the size compress2 reports.
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::ofstream file(path, std::ios::binary);
    file << "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBig32(header, uint32_t(width));
    PutBig32(header, uint32_t(height));
    // Bit depth, colour type 2, then zero compression, filter and interlace methods.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    PngChunk(file, "IHDR", header);
    PngChunk(file, "IDAT", packed);
    PngChunk(file, "IEND", "");
    // Reports whether every write to the stream succeeded.
    return bool(file);
}

Program::Program(bool withAssets, const std::vector<std::string>& wrapper,
                 const std::vector<std::string>& arguments) {
    folder_ = MakeTempFolder("ondrel-e2e-");
    std::error_code missing; // a missing asset shows in what the tests see
    if (withAssets)
        for (const char* name : {"font.bmp", "morvash128.bmp", "tiskcolor128.bmp"})
            fs::copy_file(fs::path(ONDREL_ASSETS) / name, fs::path(folder_) / name, missing);
    // The argument vector is the wrapper's words, then the binary, then its arguments.
    std::vector<std::string> command = wrapper;
    command.push_back(ONDREL_BINARY);
    command.insert(command.end(), arguments.begin(), arguments.end());
    Start(command);
}

Program::Program(const std::string& binary, const std::function<void(const std::string&)>& prepare,
                 const std::vector<std::string>& wrapper) {
    folder_ = MakeTempFolder("ondrel-e2e-");
    // Runs before the start, so files it puts in the folder exist when the binary runs.
    prepare(folder_);
    std::vector<std::string> command = wrapper;
    command.push_back(binary);
    Start(command);
}

void Program::Start(std::vector<std::string> command) {
    std::string out = folder_ + "/stdout.txt";
    std::vector<char*> argv;
    // argv points into command, a by-value copy that lives until the fork has copied it.
    for (std::string& word : command)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Relative paths in the program, such as the copied assets, resolve inside the folder.
        if (chdir(folder_.c_str()) != 0) _exit(127);
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        int errors = open((folder_ + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, 2);
        // argv[0] is the first wrapper word, or the binary, looked up through PATH.
        execvp(argv[0], argv.data());
        _exit(127);
    }
}

Program::~Program() {
    // A child already reaped by Running must not be waited for again.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // Kept in the test's log, as when it went there directly (a sanitizer's report).
    std::string errors = ErrorOutput();
    if (!errors.empty()) std::cerr << "The program's standard error:\n" << errors;
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing.
    fs::remove_all(folder_, ignored);
}

bool Program::WaitForWindow(double seconds) {
    return WaitUntil(
        [&] {
            std::string ids;
            // Matches only a visible window whose name is exactly Quorvane; xdotool exits nonzero
            // when none match.
            if (RunCommand("xdotool search --onlyvisible --name '^Quorvane$'", &ids) != 0)
                return false;
            std::istringstream in(ids);
            // Keeps the first id from the output.
            return bool(in >> window_);
        },
        seconds);
}

WindowGeometry Program::Geometry() const {
    WindowGeometry g;
    std::string text;
    // Prints KEY=VALUE lines; keys missing from the output leave g's fields as constructed, and
    // atoi turns text that is not a number into 0.
    RunCommand("xdotool getwindowgeometry --shell " + window_, &text);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") g.x = value;
        if (key == "Y") g.y = value;
        if (key == "WIDTH") g.width = value;
        if (key == "HEIGHT") g.height = value;
    }
    return g;
}

bool Program::WaitForSize(int width, int height, double seconds) {
    return WaitUntil(
        [&] {
            WindowGeometry g = Geometry();
            // Needs an exact match of both sides.
            return g.width == width && g.height == height;
        },
        seconds);
}

bool Program::WaitForFullScreen(int* width, int* height) {
    if (!WaitForWindow()) return false;
    // The root window's size is the target size; a failed grab gives width 0 and returns false.
    Screen screen = Grab();
    if (width) *width = screen.width;
    if (height) *height = screen.height;
    return screen.width > 0 && WaitForSize(screen.width, screen.height);
}

void Program::Sleep(double seconds) const {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void Program::Key(const std::string& keysym) {
    // Without a window manager the focus follows the pointer: keep it over the window.
    WindowGeometry g = Geometry();
    // Centre of the window: x 100 and width 800 put the pointer at 500.
    RunCommand("xdotool mousemove " + std::to_string(g.x + g.width / 2) + " " +
               std::to_string(g.y + g.height / 2));
    RunCommand("xdotool key " + keysym);
}

void Program::MouseMove(int x, int y) {
    // Coordinates are on the root window, not relative to the program's window.
    RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}
void Program::MouseDown(int button) {
    RunCommand("xdotool mousedown " + std::to_string(button));
}
void Program::MouseUp(int button) {
    RunCommand("xdotool mouseup " + std::to_string(button));
}

static uint32_t Big32(const std::string& data, size_t offset) {
    // No bounds check; GrabScreen's minimum size of 100 bytes covers the header offsets it reads.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Counts trailing zero bits: 0x00ff0000 gives 16, and a zero mask gives 0.
static int MaskShift(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

Screen Program::Grab() const {
    return GrabScreen();
}

// Reads the root window as xwd writes it: a big-endian header, a colour
// table, then ZPixmap rows of 32-bit pixels.
Screen GrabScreen(const std::string& display) {
    Screen screen;
    std::string data;
    std::string command = "xwd -root -silent" + (display.empty() ? "" : " -display " + display);
    // On any failure the Screen is returned as constructed.
    if (RunCommand(command, &data) != 0 || data.size() < 100) return screen;
    uint32_t headerSize = Big32(data, 0), width = Big32(data, 16), height = Big32(data, 20);
    uint32_t byteOrder = Big32(data, 28), bytesPerLine = Big32(data, 48);
    // The header's bits per pixel may say 24 for rows of 32-bit pixels; the
    // row length tells.
    uint32_t bytesPerPixel = width ? bytesPerLine / width : 0;
    uint32_t masks[3] = {Big32(data, 56), Big32(data, 60), Big32(data, 64)};
    uint32_t colours = Big32(data, 76);
    // Pixel rows start after the header and the colour table of 12-byte entries.
    size_t pixels = headerSize + size_t(colours) * 12;
    // Rejects pixel sizes other than 3 or 4 bytes and dumps too short for every row.
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) ||
        data.size() < pixels + size_t(bytesPerLine) * height)
        return screen;
    screen.width = int(width);
    screen.height = int(height);
    screen.rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + pixels +
                                     y * bytesPerLine + x * bytesPerPixel;
            uint32_t v = 0;
            for (uint32_t k = 0; k < bytesPerPixel; k++)
                v |= uint32_t(p[byteOrder == 0 ? k : bytesPerPixel - 1 - k]) << (8 * k);
            for (int c = 0; c < 3; c++)
                screen.rgb[(size_t(y) * width + x) * 3 + size_t(c)] =
                    uint8_t((v & masks[c]) >> MaskShift(masks[c]));
        }
    return screen;
}

bool Program::Running() {
    if (reaped_) return false;
    int status;
    // Once reaped the status is kept, and later calls return false without calling waitpid.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        status_ = status;
        return false;
    }
    return true;
}

bool Program::WaitExit(double seconds, int* status) {
    if (!WaitUntil([&] { return !Running(); }, seconds)) return false;
    *status = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    return true;
}

std::string Program::ErrorOutput() const {
    // Reads back the file the child's standard error was sent to.
    std::ifstream in(folder_ + "/stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Program::Output() const {
    // Reads back the file the child's standard output was sent to.
    std::ifstream in(folder_ + "/stdout.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
