// The user's own pictures, apart from GL and decoding: the walk of a
// library, the picture names of a folder and the random choice and order of
// them, from a source of its own so the program's generator, and so its
// motion, is untouched.
#include "pictures/pictures.h"

#include <cctype>  // tolower
#include <cerrno>  // errno, ENAMETOOLONG
#include <cstdlib> // malloc, free
#include <cstring> // strlen, strrchr, strcmp

#include "shell/platform.h"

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
    static const char* const Known[] = {"png", "jpg", "jpeg", "webp", "heic", "heif", "avif",
                                        "bmp", "gif"};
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

int PictureSideFor(int windowSide, int largestSide) {
    if (windowSide <= 0) return largestSide;
    int side = 1;
    while (side < windowSide && side < largestSide)
        side *= 2;
    return side < largestSide ? side : largestSide;
}

void KeepInNameOrder(char (*names)[PicturePathCapacity], int* count, int capacity,
                     const char* name) {
    size_t length = strlen(name);
    if (length >= PicturePathCapacity || capacity <= 0) return;
    int place = *count;
    while (place > 0 && strcmp(name, names[place - 1]) < 0)
        --place;
    if (place >= capacity) return; // past the least `capacity` of them
    int last = *count < capacity ? *count : capacity - 1;
    for (int i = last; i > place; --i)
        memcpy(names[i], names[i - 1], strlen(names[i - 1]) + 1);
    memcpy(names[place], name, length + 1);
    if (*count < capacity) ++*count;
}

namespace {

// The state of a library's walk: the path of the entry at hand, built and
// cut back in place, and the folders it is inside, the outermost first.
struct Walk {
    char path[PicturePathCapacity];
    size_t length;
    FolderIdentity inside[MostFolderDepth + 1];
    int depth; // folders entered: 1 while the library's own is listed
    bool (*picture)(const char* path, void* context);
    void* context;
    int pictures;
    int64_t deadline;
    WalkEnd end;
};

bool Enter(Walk* walk);

// Adds "/name" to the walk's path; false, the path as it was, when it does not fit.
bool Append(Walk* walk, const char* name) {
    size_t length = strlen(name);
    if (walk->length + 1 + length >= sizeof walk->path) return false;
    walk->path[walk->length] = '/';
    memcpy(walk->path + walk->length + 1, name, length + 1);
    walk->length += 1 + length;
    return true;
}

bool SeeEntry(const FolderEntry& entry, void* context) {
    Walk* walk = static_cast<Walk*>(context);
    if (QueryCounter() > walk->deadline) {
        walk->end = WalkEnd::TooLong;
        return false;
    }
    if (entry.hidden) return true;
    bool folder = entry.kind == EntryKind::Folder;
    if (folder ? walk->depth > MostFolderDepth : !HasPictureExtension(entry.name)) return true;
    size_t length = walk->length;
    if (!Append(walk, entry.name)) return true;
    if (folder) {
        Enter(walk);
    } else if (walk->pictures >= MostLibraryPictures) {
        walk->end = WalkEnd::TooManyPictures;
    } else {
        ++walk->pictures;
        if (!walk->picture(walk->path, walk->context)) walk->end = WalkEnd::Stopped;
    }
    walk->length = length;
    walk->path[length] = 0;
    return walk->end == WalkEnd::Whole;
}

// Lists the folder at the walk's path, unless the walk is inside it already;
// false when it cannot be read. A subfolder that cannot be read is passed over.
bool Enter(Walk* walk) {
    FolderIdentity identity;
    if (!IdentifyFolder(walk->path, &identity)) return false;
    for (int i = 0; i < walk->depth; ++i)
        if (walk->inside[i].volume == identity.volume && walk->inside[i].file == identity.file)
            return true;
    walk->inside[walk->depth++] = identity;
    bool listed = ListFolder(walk->path, SeeEntry, walk);
    --walk->depth;
    return listed;
}

} // namespace

WalkEnd WalkLibrary(const char* folder, bool (*picture)(const char* path, void* context),
                    void* context, int64_t deadline) {
    // 4 KB of path and 0.5 KB of folders: on the heap, as a thread's stack may be small.
    Walk* walk = static_cast<Walk*>(malloc(sizeof(Walk)));
    if (!walk) return WalkEnd::Unreadable;
    size_t length = strlen(folder);
    WalkEnd end = WalkEnd::Unreadable;
    if (length < sizeof walk->path) {
        memcpy(walk->path, folder, length + 1);
        walk->length = length;
        walk->depth = 0;
        walk->picture = picture;
        walk->context = context;
        walk->pictures = 0;
        walk->deadline = deadline;
        walk->end = WalkEnd::Whole;
        int error = 0;
        if (Enter(walk)) {
            end = walk->end;
        } else {
            error = errno;
        }
        errno = error;
    } else {
        errno = ENAMETOOLONG;
    }
    free(walk);
    return end;
}
