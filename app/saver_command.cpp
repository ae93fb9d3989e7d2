// Windows' screensaver command line, read without any Windows call: what
// Explorer and the system pass to a .scr, and what the program does for each.
#include <cstring> // strlen

#include "app/app.h"

namespace {

// A window handle: an unsigned decimal number that fits in 64 bits.
bool ReadHandle(const char* text, uint64_t* handle) {
    if (*text == 0) return false;
    uint64_t number = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
        uint64_t digit = uint64_t(*text - '0');
        if (number > (UINT64_MAX - digit) / 10) return false;
        number = number * 10 + digit;
    }
    *handle = number;
    return true;
}

SaverCommand Invalid() {
    return SaverCommand{SaverMode::Invalid, false, 0};
}

} // namespace

SaverCommand ReadSaverCommand(int argc, char** argv) {
    if (argc <= 1) return SaverCommand{SaverMode::Settings, false, 0};
    const char* word = argv[1];
    if ((word[0] != '/' && word[0] != '-') || word[1] == 0) return Invalid();
    SaverCommand command{SaverMode::Invalid, false, 0};
    switch (word[1] | 0x20) { // the letter in either case
    case 'c':
        command.mode = SaverMode::Settings;
        break;
    case 's':
        command.mode = SaverMode::Run;
        break;
    case 'p':
        command.mode = SaverMode::Preview;
        break;
    case 'a':
        command.mode = SaverMode::ChangePassword;
        break;
    default:
        return Invalid();
    }
    // The value follows a colon in the same word, or is the next word.
    const char* value = nullptr;
    if (word[2] == ':') {
        value = word + 3;
        if (argc > 2) return Invalid();
    } else if (word[2] != 0) {
        return Invalid();
    } else if (argc == 3) {
        value = argv[2];
    } else if (argc > 3) {
        return Invalid();
    }
    if (value) {
        if (command.mode == SaverMode::Run || !ReadHandle(value, &command.window)) return Invalid();
        command.hasWindow = true;
    }
    if (command.mode == SaverMode::Preview && !command.hasWindow) return Invalid();
    return command;
}
