// The user's own pictures, apart from GL: a file read whole (bounded) and
// decoded, the reasons a file is left out, the picture names of a folder and
// the random choice and order of them, from a source of its own so the
// program's generator, and so its motion, is untouched.
#include "resources/resources.h"

#include <cctype>  // tolower
#include <cerrno>  // errno, ENOENT...
#include <cstdio>  // fseek, ftell, fread, fclose
#include <cstdlib> // malloc, free
#include <cstring> // strlen, strrchr, strerror

#include "shell/platform.h"

namespace {

const char* OpenFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "no such file";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EISDIR:
        return "a folder, not a picture file";
    case ENODEV:
        return "not a regular file (a pipe, a device or a socket)";
    case 0:
        return "cannot be opened";
    default:
        return strerror(error);
    }
}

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

const char* ReadPictureFile(const char* path, int side, unsigned char* rgba) {
    errno = 0;
    FILE* file = OpenRegularFile(path);
    if (!file) return OpenFailure(errno);
    // ftell's long has 32 bits on Windows: a larger file reads as too large.
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size < 0 || uint64_t(size) > MostPictureFileBytes || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return size < 0 ? "cannot be read" : "larger than the 256 MB a picture file may take";
    }
    unsigned char* bytes = static_cast<unsigned char*>(malloc(size_t(size) + 1));
    size_t length = bytes ? fread(bytes, 1, size_t(size), file) : 0;
    bool failed = bytes && ferror(file);
    fclose(file);
    const char* reason = !bytes   ? "out of memory while reading it"
                         : failed ? "cannot be read"
                                  : DecodePicture(bytes, length, side, rgba);
    free(bytes);
    return reason;
}

bool HasPictureExtension(const char* name) {
    const char* dot = strrchr(name, '.');
    if (!dot) return false;
    char extension[6] = {};
    size_t length = strlen(dot + 1);
    if (length == 0 || length >= sizeof extension) return false;
    for (size_t i = 0; i < length; ++i)
        extension[i] = char(tolower(static_cast<unsigned char>(dot[1 + i])));
    static const char* const Known[] = {"png", "jpg", "jpeg", "bmp", "gif"};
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
