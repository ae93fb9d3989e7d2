// The application, the top floor: the bodies of the shell's hooks (PreInit,
// Init, DrawFrame, Shutdown), the global objects and main. It wires every
// subsystem together; nothing includes it.
#pragma once

#include "shell/shell.h"

// Pure pieces of the frame sequence.
float NextFrameStep(double now, double lastFrameTime); // a step above 0.1 s becomes 0.05 s
float TitleCaptionAlpha(float nowSeconds);             // 1 at 0 s, 0 at 6 s, fastest at first

// The text --help or --version asks for (the first of them given), or null
// when the command line is all GLUT's.
const char* OwnOptionText(int argc, char** argv);
