// Process entry: the program's own options first, then the shell.
#include <cstdio> // fputs

#include "app/app.h"

int main(int argc, char** argv) {
    // Answered without a display: GLUT never starts, no window opens.
    if (const char* text = OwnOptionText(argc, argv)) {
        ConnectStandardOutput();
        fputs(text, stdout);
        return 0;
    }
    RunShell(argc, argv);
}
