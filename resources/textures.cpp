// The texture table and the GL side of loading: upload a decoded picture as an
// RGBA texture, load the three pictures at start-up (and start the user's
// own loading), take the user's pictures in between frames as they are
// ready, replace the sheet's pictures, delete them on the way out.
#include "resources/resources.h"

#include <cstdlib> // free
#include <random>  // random_device
#include <GL/gl.h>

#include "shell/platform.h"

// The resources' global state.
TextureTable Textures;
int PictureWindowSide = 0;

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

// The load on its thread, as the frames see it.
bool Loading = false;
int LoadingSide = 0;
bool OwnShown = false; // its first picture has replaced the built-in ones

// Appends a decoded picture at once (the page's, and wherever no thread starts).
bool UploadAtOnce(unsigned char* rgba, void* context) {
    if (Textures.count < TextureTableCapacity)
        Textures.names[Textures.count++] = UploadTexture(rgba, *static_cast<int*>(context));
    free(rgba);
    return true;
}

// After the font, at once: the user's pictures, or the built-in ones when none loads.
void AppendSheetPictures(const char* exeFolder, PictureLoad load) {
    if (RunPictureLoad(load, UploadAtOnce, &load.side) > 0) return;
    for (size_t i = 1; i < sizeof TextureFiles / sizeof TextureFiles[0]; ++i)
        AppendBuiltIn(TextureFiles[i], exeFolder);
}

void StopLoading() {
    StopPictureThread();
    Loading = false;
}

// The texture side for the user's pictures here.
int OwnPictureSide() {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return PictureSideFor(PictureWindowSide, PictureSide(largest));
}

uint64_t RandomSeed() {
    return (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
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
    StopLoading();
    if (GivenFilesTotal == 0 && !GivenFolder) {
        for (const TextureFile& file : TextureFiles)
            AppendBuiltIn(file, exeFolder);
        return;
    }
    AppendBuiltIn(TextureFiles[0], exeFolder); // the font
    PictureLoad load = {GivenFiles,       GivenFileCount, GivenFilesTotal,
                        GivenFolder,      true,           GivenFolder ? RandomSeed() : 0,
                        OwnPictureSide(), nullptr};
    if (!StartPictureThread(load)) {
        AppendSheetPictures(exeFolder, load);
        return;
    }
    // The built-in pictures until the first of the user's is ready.
    for (size_t i = 1; i < sizeof TextureFiles / sizeof TextureFiles[0]; ++i)
        AppendBuiltIn(TextureFiles[i], exeFolder);
    Loading = true;
    LoadingSide = load.side;
    OwnShown = false;
}

void LoadTextures() {
    char folder[PicturePathCapacity];
    LoadTexturesFrom(ExecutableFolder(folder, sizeof folder) ? folder : nullptr);
}

bool ReceivePictures() {
    if (!Loading) return false;
    bool over = false;
    unsigned char* rgba = TakeThreadPicture(&over);
    if (over) Loading = false;
    if (!rgba) return false;
    bool first = !OwnShown;
    if (first) {
        if (Textures.count > 1) glDeleteTextures(Textures.count - 1, Textures.names + 1);
        Textures.count = 1;
        OwnShown = true;
    }
    UploadAtOnce(rgba, &LoadingSide);
    return first;
}

bool PicturesLoading() {
    return Loading;
}

void ReleaseTextures() {
    StopLoading();
    if (Textures.count != 0) glDeleteTextures(Textures.count, Textures.names);
}

void ReplaceSheetPictures(const char* folder) {
    if (Textures.count < 1) return; // before start-up's load
    StopLoading();
    if (Textures.count > 1) glDeleteTextures(Textures.count - 1, Textures.names + 1);
    Textures.count = 1;
    GivenFileCount = GivenFilesTotal = 0;
    char exeFolder[PicturePathCapacity];
    AppendSheetPictures(ExecutableFolder(exeFolder, sizeof exeFolder) ? exeFolder : nullptr,
                        {nullptr, 0, 0, folder, false, 0, OwnPictureSide(), nullptr});
}
