// The 15-bit linear congruential generator. Frand depends on the 15-bit
// range, so the platform's rand() will not do.
#include "animation/animation.h"

static uint32_t RandomState = 1;

void SeedRandom(uint32_t seed) {
    RandomState = seed;
}

int RandomDraw() {
    RandomState = RandomState * 214013u + 2531011u;
    return int((RandomState >> 16) & 32767);
}

double Frand(double x) {
    return RandomDraw() / 32768.0 * x;
}
