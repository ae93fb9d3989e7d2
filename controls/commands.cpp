// Placeholder until the commands land.
#include "controls/controls.h"

int LetterboxStep = 0;
int AppFullScreen = 1;
void OnKeyboard(unsigned char, int, int) {}
void OnOptionKey(char) {}
void OnSpecialKey(int, int, int) {}
void OnMouse(int, int, int, int) {}
void OnMotion(int, int) {}
