// The user's own pictures, apart from GL and decoding: the picture names of
// a folder and the random choice and order of them, from a source of its own so the
// program's generator, and so its motion, is untouched.
#include "resources/resources.h"

#include <cctype>  // tolower
#include <cstring> // strlen, strrchr, strcmp

namespace {

uint64_t SplitMix(uint64_t* state) {
    uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in [0, n), n > 0; the bias of a 64-bit modulus is far below notice.
int Below(uint64_t* state, int n) {
    return int(SplitMix(state) % uint64_t(n));
}

} // namespace

bool HasPictureExtension(const char* name) {
    const char* dot = strrchr(name, '.');
    if (!dot) return false;
    char extension[6] = {};
    size_t length = strlen(dot + 1);
    if (length == 0 || length >= sizeof extension) return false;
    for (size_t i = 0; i < length; ++i)
        extension[i] = char(tolower(static_cast<unsigned char>(dot[1 + i])));
    static const char* const Known[] = {"png", "jpg", "jpeg", "webp", "bmp", "gif"};
    for (const char* known : Known)
        if (strcmp(extension, known) == 0) return true;
    return false;
}

void PickerStart(PicturePicker* picker, uint64_t seed) {
    picker->state = seed;
    picker->seen = 0;
    picker->kept = 0;
}

// Reservoir sampling: after n candidates every one of them is held with the
// same chance, however many come.
int PickerSee(PicturePicker* picker) {
    int n = picker->seen++;
    if (n < PictureCandidateCapacity) return picker->kept++;
    int j = Below(&picker->state, n + 1);
    return j < PictureCandidateCapacity ? j : -1;
}

void PickerOrder(PicturePicker* picker, int* order) {
    for (int i = 0; i < picker->kept; ++i)
        order[i] = i;
    for (int i = picker->kept - 1; i > 0; --i) {
        int j = Below(&picker->state, i + 1);
        int swap = order[i];
        order[i] = order[j];
        order[j] = swap;
    }
}
