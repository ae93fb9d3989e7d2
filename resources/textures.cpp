// The texture table and the GL side of loading: upload a decoded picture as an
// RGBA texture, load the three pictures (or the font and the user's own) at
// start-up, replace the sheet's pictures, delete them on the way out.
#include "resources/resources.h"

#include <cerrno>  // errno
#include <cstdio>  // fprintf, snprintf
#include <cstdlib> // malloc, free
#include <cstring> // strlen, memcpy, strerror
#include <random>  // random_device
#include <GL/gl.h>

#include "shell/platform.h"

// The resources' global state.
TextureTable Textures;

namespace {

// The decoded image of the load in progress; the program has no heap.
unsigned char TextureImage[TextureImageBytes];

struct TextureFile {
    const char* name;
    int alphaValue; // below 0: alpha is the mean of the channels
    int threshold;
};
// In table order: entry 0 is the overlay's font, the rest are the sheet's pictures.
constexpr TextureFile TextureFiles[] = {
    {"font.bmp", -1, 0},          // black transparent, white opaque
    {"morvash128.bmp", 250, 10},  // near-black holes let the stars through
    {"tiskcolor128.bmp", 250, 0}, // opaque everywhere
};
static_assert(sizeof TextureFiles / sizeof TextureFiles[0] <= TextureTableCapacity,
              "the table holds every file");

// A new texture of a square RGBA image, left bound.
uint32_t UploadTexture(const unsigned char* rgba, int side) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return name;
}

void AppendBuiltIn(const TextureFile& file, const char* exeFolder) {
    if (Textures.count >= TextureTableCapacity) return;
    char path[PicturePathCapacity];
    // A file that does not load is taken as not there: the next folder is tried.
    uint32_t name = 0;
    for (int i = 0; i < PictureCandidateCount && name == 0; ++i)
        if (PictureCandidate(i, exeFolder, file.name, path, sizeof path))
            name = LoadBmpTexture(path, file.alphaValue, file.threshold);
    // Last, the folder a setup program recorded: the screensaver it put in
    // Windows' system folder has no pictures beside it.
    char installed[PicturePathCapacity];
    if (name == 0 && InstalledFolder(installed, sizeof installed) &&
        PictureCandidate(1, installed, file.name, path, sizeof path))
        name = LoadBmpTexture(path, file.alphaValue, file.threshold);
    // A failed load is appended too: its 0 keeps the entries in their places.
    Textures.names[Textures.count] = name;
    ++Textures.count;
}

// ---- The user's own pictures ----

// What the command line named; the strings are main's argv, kept for the run.
const char* const* GivenFiles = nullptr;
int GivenFileCount = 0;  // of them kept
int GivenFilesTotal = 0; // given, kept or not
const char* GivenFolder = nullptr;

// A folder's candidates, by name, as the picker keeps them.
char FolderNames[PictureCandidateCapacity][PictureNameCapacity];
struct FolderListing {
    PicturePicker picker;
    bool picturesOnly; // names without a picture's extension are passed over
    int entries;       // listed so far
    bool cut;          // stopped at the bound
};

bool SeeEntry(const char* name, void* context) {
    FolderListing* listing = static_cast<FolderListing*>(context);
    if (listing->entries >= MostFolderEntries) {
        listing->cut = true;
        return false;
    }
    ++listing->entries;
    size_t length = strlen(name);
    if (length >= PictureNameCapacity) return true;
    if (listing->picturesOnly && !HasPictureExtension(name)) return true;
    int slot = PickerSee(&listing->picker);
    if (slot >= 0) memcpy(FolderNames[slot], name, length + 1);
    return true;
}

// The decoded image of the picture being loaded: allocated for the loads and
// released after the last upload, since a 1024 x 1024 image takes 4 MB.
struct Loader {
    int side;
    unsigned char* rgba;
    int loaded;
};

bool AppendOwn(Loader* loader, const char* path) {
    if (Textures.count >= TextureTableCapacity) return false;
    if (const char* reason = ReadPictureFile(path, loader->side, loader->rgba)) {
        fprintf(stderr, "ondrel: %s: %s; left out\n", path, reason);
        return false;
    }
    Textures.names[Textures.count++] = UploadTexture(loader->rgba, loader->side);
    ++loader->loaded;
    return true;
}

// A folder's pictures, in a random order; returns how many it offered.
int AppendFolder(Loader* loader, const char* folder, bool picturesOnly) {
    FolderListing listing = {};
    PickerStart(&listing.picker, (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}());
    listing.picturesOnly = picturesOnly;
    if (!ListFolder(folder, SeeEntry, &listing)) {
        fprintf(stderr, "ondrel: %s: the folder cannot be read (%s)\n", folder, strerror(errno));
        return 0;
    }
    if (listing.cut)
        fprintf(stderr,
                "ondrel: %s: more than %d entries; only the first %d listed are looked at\n",
                folder, MostFolderEntries, MostFolderEntries);
    int order[PictureCandidateCapacity];
    PickerOrder(&listing.picker, order);
    char path[PicturePathCapacity];
    for (int i = 0; i < listing.picker.kept && loader->loaded < MostSheetPictures; ++i) {
        int length = snprintf(path, sizeof path, "%s/%s", folder, FolderNames[order[i]]);
        if (length < 0 || size_t(length) >= sizeof path) continue;
        AppendOwn(loader, path);
    }
    return listing.picker.seen;
}

// After the font: the user's pictures, or the built-in ones when none loads.
void AppendSheetPictures(const char* exeFolder, const char* folder, bool picturesOnly) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    Loader loader = {PictureSide(largest), nullptr, 0};
    loader.rgba =
        static_cast<unsigned char*>(malloc(size_t(loader.side) * size_t(loader.side) * 4));
    int offered = 0;
    if (loader.rgba) {
        offered = GivenFilesTotal;
        for (int i = 0; i < GivenFileCount && loader.loaded < MostSheetPictures; ++i)
            AppendOwn(&loader, GivenFiles[i]);
        if (folder) offered += AppendFolder(&loader, folder, picturesOnly);
    } else {
        fprintf(stderr, "ondrel: no memory for the pictures\n");
    }
    free(loader.rgba);
    if (offered > MostSheetPictures)
        fprintf(stderr,
                "ondrel: %d pictures given; the sheet shows at most %d, the rest are left out\n",
                offered, MostSheetPictures);
    if (loader.loaded > 0) return;
    fprintf(stderr, "ondrel: none of the pictures given can be shown; the built-in ones are\n");
    for (size_t i = 1; i < sizeof TextureFiles / sizeof TextureFiles[0]; ++i)
        AppendBuiltIn(TextureFiles[i], exeFolder);
}

} // namespace

uint32_t LoadBmpTexture(const char* fileName, int alphaValue, int threshold) {
    // A missing file costs no texture name and touches no GL state.
    if (!ReadBmpFile(fileName, alphaValue, threshold, TextureImage)) return 0;
    return UploadTexture(TextureImage, BmpSide);
}

void SetPictureSources(const char* const* files, int fileCount, int filesGiven,
                       const char* folder) {
    GivenFiles = files;
    GivenFileCount = fileCount;
    GivenFilesTotal = filesGiven;
    GivenFolder = folder && *folder ? folder : nullptr;
}

void LoadTexturesFrom(const char* exeFolder) {
    if (GivenFilesTotal == 0 && !GivenFolder) {
        for (const TextureFile& file : TextureFiles)
            AppendBuiltIn(file, exeFolder);
        return;
    }
    AppendBuiltIn(TextureFiles[0], exeFolder); // the font
    AppendSheetPictures(exeFolder, GivenFolder, true);
}

void LoadTextures() {
    char folder[PicturePathCapacity];
    LoadTexturesFrom(ExecutableFolder(folder, sizeof folder) ? folder : nullptr);
}

void ReleaseTextures() {
    if (Textures.count != 0) glDeleteTextures(Textures.count, Textures.names);
}

void ReplaceSheetPictures(const char* folder) {
    if (Textures.count < 1) return; // before start-up's load
    if (Textures.count > 1) glDeleteTextures(Textures.count - 1, Textures.names + 1);
    Textures.count = 1;
    GivenFileCount = GivenFilesTotal = 0;
    char exeFolder[PicturePathCapacity];
    AppendSheetPictures(ExecutableFolder(exeFolder, sizeof exeFolder) ? exeFolder : nullptr, folder,
                        false);
}
