// The texture table and the GL side of loading: upload a decoded picture as an
// RGBA texture, load the three pictures at start-up, delete them on the way out.
#include "resources/resources.h"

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

} // namespace

uint32_t NewTexture(int minFilter) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    return name;
}

uint32_t UploadTexture(const unsigned char* rgba, int side) {
    uint32_t name = NewTexture(GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return name;
}

namespace {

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

} // namespace

uint32_t LoadBmpTexture(const char* fileName, int alphaValue, int threshold) {
    // A missing file costs no texture name and touches no GL state.
    if (!ReadBmpFile(fileName, alphaValue, threshold, TextureImage)) return 0;
    return UploadTexture(TextureImage, BmpSide);
}

void LoadTexturesFrom(const char* exeFolder) {
    for (const TextureFile& file : TextureFiles)
        AppendBuiltIn(file, exeFolder);
}

void AppendBuiltInPictures(const char* exeFolder) {
    for (size_t i = 1; i < sizeof TextureFiles / sizeof TextureFiles[0]; ++i)
        AppendBuiltIn(TextureFiles[i], exeFolder);
}

void LoadTextures() {
    char folder[PicturePathCapacity];
    LoadTexturesFrom(ExecutableFolder(folder, sizeof folder) ? folder : nullptr);
}

void ReleaseTextures() {
    if (Textures.count != 0) glDeleteTextures(Textures.count, Textures.names);
}
